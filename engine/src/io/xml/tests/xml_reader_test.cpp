// The web build's XML reader against tinyxml2: every XML file the game and the tests read, and
// a table of the awkward cases, must give the same tree, texts, lines and errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "xml_dump.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the real tinyxml2 makes of the file (its own dumper).
std::string tinyxml2Picture(const fs::path& p) {
    std::string cmd = std::string(XML_DUMP_EXE) + " '" + p.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
    return out;
}

TEST(XmlReader, ReadsEveryXmlFileOfTheGameAsTinyxml2Does) {
    std::vector<fs::path> files;
    for (const char* dir : {"assets", "engine/tests/fixtures", "game/tests/fixtures", "tools"}) {
        fs::path root = fs::path(BRISK_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".xml" || ext == ".ui" || ext == ".tmx" ||
                                        ext == ".plist" || ext == ".tsx"))
                files.push_back(e.path());
        }
    }
    ASSERT_GT(files.size(), 20u) << "the XML files of the repository were not found";
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(xmldump::of(readFile(p)), tinyxml2Picture(p));
    }
}

TEST(XmlReader, AwkwardCasesAsTinyxml2) {
    const char* cases[] = {
        "<a x=\"1\"><b></a>",    // mismatched end tag
        "<a>\n<b>\n</a>",        // dated by the open element
        "<a x=\"1\" x=\"2\"/>",  // attribute given twice
        "",                      // empty document
        "   \n  ",               // only whitespace
        "<a>\n&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x4E2D;<![CDATA[<z>&amp;]]></a>",  // entities,
                                                                                      // CDATA
        "<a y=\"2.5\" x=\" 0x1F\"/>",   // hex and leading space
        "<a x=\"12abc\" y=\"nope\"/>",  // numbers as sscanf reads them
        "<a x=\"-3\"/>",                // negative as unsigned
        "<?xml version=\"1.0\"?>\n<!DOCTYPE x>\n<!-- c -->\n<a>t\r\nu</a>\n",  // prolog, CRLF
        "<a><b x=1/></a>",                                                     // unquoted value
        "<a/><b/>",                                                            // two roots
        "<a>\n  <b/>\n  text\n  <c/>\n</a>",  // text between elements
        "<a><!-- unclosed</a>",               // comment never closed
        "<a",                                 // tag never closed
        "\xEF\xBB\xBF<a/>",                   // byte-order mark
        "<a b='single' c=\"it's\"/>",         // both quotes
        "<!-- only a comment -->",            // no element at all
    };
    const brisk::testing::TempDir dir("xml_reader_test_");
    int i = 0;
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        fs::path p = dir / ("case" + std::to_string(i++) + ".xml");
        std::ofstream(p, std::ios::binary) << text;
        EXPECT_EQ(xmldump::of(text), tinyxml2Picture(p));
    }
}

TEST(XmlReader, RefusesATreeDeeperThanItsLimit) {
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    for (int i = 0; i < 2000; ++i) deep += "</a>";
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.Parse(deep.data(), deep.size()), tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED);
    EXPECT_EQ(doc.RootElement(), nullptr);
}

}  // namespace
