# cmake -DIN=file -DOUT=file.cpp -P embed.cmake: the bytes of IN as OEQPANEL_JPG.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from assets/panel.jpg by assets/embed.cmake.\n#include \"assets/panel.h\"\n\nalignas(16) const unsigned char OEQPANEL_JPG[] = {\n${bytes}};\nconst std::size_t OEQPANEL_JPG_SIZE = ${size};\n")
