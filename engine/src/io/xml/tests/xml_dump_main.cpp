// xml_dump_tinyxml2 FILE: the picture of FILE as the real tinyxml2 reads it (see xml_dump.h).
#include <fstream>
#include <iostream>
#include <iterator>

#include "xml_dump.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 2;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::cout << xmldump::of(text);
    return 0;
}
