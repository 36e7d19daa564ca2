# cmake -DIN=file -DOUT=file.cpp -DNAME=SYMBOL -P embed.cmake: the bytes of IN as SYMBOL, and
# their count as SYMBOL_SIZE.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
get_filename_component(source ${IN} NAME)
file(WRITE ${OUT} "// Generated from assets/${source} by assets/embed.cmake.\n#include \"assets/panel.h\"\n\nalignas(16) const unsigned char ${NAME}[] = {\n${bytes}};\nconst std::size_t ${NAME}_SIZE = ${size};\n")
