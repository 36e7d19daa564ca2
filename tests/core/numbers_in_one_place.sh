#!/bin/sh
# Every number the product writes or reads as text goes through core/numtext: a direct call
# of the C library's formatting with a floating-point conversion, of a number reader (strtod,
# strtol, atof, a scanf that converts a number, std::stod, a string stream, from_chars) or of
# a v*printf forwarder takes the host's locale, and a German or French desktop then gets
# decimal commas where the README, the presets and the states have points.
#   numbers_in_one_place.sh SOURCE_DIR
# Prints each call it finds, with its file and line, and fails when there is one.
set -u
cd "$1" || exit 1
find dsp core gui platform plugin lv2 host tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) \
    ! -path core/numtext.cpp | sort | perl -e '
my $found = 0;
while (my $file = <STDIN>) {
    chomp $file;
    open(my $fh, "<", $file) or die "$file: $!";
    local $/;
    my $src = <$fh>;
    close $fh;
    # Comments go (their lines stay, for the line numbers); string and character literals stay.
    $src =~ s{("(?:\\.|[^"\\\n])*")|(\x27(?:\\.|[^\x27\\\n])*\x27)|//[^\n]*|/\*(.*?)\*/}
             {defined $1 ? $1 : defined $2 ? $2 : defined $3 ? ("\n" x ($3 =~ tr/\n//)) : ""}gse;
    my $args = qr{(\((?:[^()"\x27]++|"(?:\\.|[^"\\])*+"|\x27(?:\\.|[^\x27\\])*+\x27|(?-1))*\))};
    while ($src =~ m{(?<![\w.>])((?:std::)?(\w+))\s*$args}g) {
        my ($call, $name, $list) = ($1, $2, $3);
        my $at = $-[0];
        # The next search starts inside the brackets: calls within calls count too.
        pos($src) = $+[1];
        my $literals = join("", $list =~ m{"((?:\\.|[^"\\])*)"}g);
        my $why;
        if ($name =~ /^(s|sn|f)?printf$/ && $literals =~ /%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?[fFeEgGaA]/) {
            $why = "formats a floating-point number";
        } elsif ($name =~ /^v(s|sn|f)?printf$/) {
            $why = "forwards a format";
        } elsif ($name =~ /^(strto(d|f|ld|l|ul|ll|ull|imax|umax)|ato[fil]|atoll|sto(d|f|ld|i|l|ul|ll|ull)|from_chars|to_chars)$/) {
            $why = "reads or writes a number";
        } elsif ($name =~ /^(s|f|vs|vf)?scanf$/ && $literals =~ /%\*?\d*(hh|h|ll|l|L|j|z|t)?[diouxXfFeEgGaA]/) {
            $why = "reads a number";
        }
        next unless $why;
        my $line = 1 + (substr($src, 0, $at) =~ tr/\n//);
        print "$file:$line: $call $why; core/numtext.h has the locale-proof form\n";
        $found = 1;
    }
    while ($src =~ m{\b(std::\w*stringstream)\b}g) {
        my $line = 1 + (substr($src, 0, $-[0]) =~ tr/\n//);
        print "$file:$line: $1 takes the global C++ locale; core/numtext.h has the locale-proof form\n";
        $found = 1;
    }
}
exit $found;
'
