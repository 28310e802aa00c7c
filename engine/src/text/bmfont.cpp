/*
 * Reads text font descriptions into glyph rectangles, kernings and page pictures, and caches the
 * result by file name. create() finds the file, parse() turns its text into tables, and loadPage()
 * fetches a page's picture later. Within parse() a line is first tried by readPlainLine(), a
 * strict fast path for char and kerning lines; what it turns down is split by splitLine() and read
 * through LineReader, which logs what is wrong. The first problem found fails the whole parse, so
 * no half-read font reaches the cache.
 */
#include "engine/text/bmfont.h"

#include <charconv>
#include <string_view>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace engine {
namespace {

constexpr const char* kTag = "BMFont";

std::map<std::string, RefPtr<BMFontConfiguration>>& cache() {
    // Never deleted, so the cached configurations are not destroyed among the other statics at
    // exit; purgeCachedData() empties the map instead.
    static auto* c = new std::map<std::string, RefPtr<BMFontConfiguration>>();
    return *c;
}

// One line of the file: its tag and its key=value pairs (quotes removed).
struct Element {
    // The tag, keys and values are views into the parsed text, so an Element must not outlive that
    // string.
    std::string_view tag;
    std::vector<std::pair<std::string_view, std::string_view>> attrs;

    // Lines list their keys in the order they are read, so the pair after the one found last
    // is tried first.
    const std::string_view* find(std::string_view key, size_t& hint) const {
        if (hint < attrs.size() && attrs[hint].first == key) return &attrs[hint++].second;
        for (size_t i = 0; i < attrs.size(); ++i) {
            if (attrs[i].first == key) {
                hint = i + 1;
                return &attrs[i].second;
            }
        }
        // A miss leaves hint alone, so an absent optional key does not spoil the lookup of the
        // next one.
        return nullptr;
    }
    const std::string_view* find(std::string_view key) const {
        size_t hint = 0;
        return find(key, hint);
    }
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Fills e, whose storage one parse reuses for every line.
void splitLine(std::string_view line, Element& e) {
    e.attrs.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && isBlank(*p)) ++p;
    const char* tag = p;
    while (p < end && !isBlank(*p)) ++p;
    e.tag = std::string_view(tag, static_cast<size_t>(p - tag));
    // Each round takes one pair and moves on by at least one character. The line page id=0 file="a
    // b.png" gives the tag page and the pairs id, 0 and file, a b.png. A key without '=' gets an
    // empty value, and a missing closing quote lets the value run to the end of the line.
    while (true) {
        while (p < end && isBlank(*p)) ++p;
        if (p >= end) break;
        const char* key = p;
        while (p < end && *p != '=' && !isBlank(*p)) ++p;
        std::string_view k(key, static_cast<size_t>(p - key));
        std::string_view value;
        if (p < end && *p == '=') {
            ++p;
            if (p < end && *p == '"') {
                const char* vs = ++p;
                while (p < end && *p != '"') ++p;
                value = std::string_view(vs, static_cast<size_t>(p - vs));
                if (p < end) ++p;
            } else {
                const char* vs = p;
                while (p < end && !isBlank(*p)) ++p;
                value = std::string_view(vs, static_cast<size_t>(p - vs));
            }
        }
        e.attrs.emplace_back(k, value);
    }
}

// The lines that make up nearly all of a file ("char id=.. x=.. ...", "kerning first=.. ...")
// as the tools write them: these keys in this order, plain integers, nothing else. A line in
// any other form takes the general path, which reads it the same or says what is wrong.
// Whether [p, end) starts with `word`; byte by byte, as the words are a few letters long.
bool startsWith(const char* p, const char* end, std::string_view word) {
    // Checked first, so the loop can read the word's length without testing for the end.
    if (static_cast<size_t>(end - p) < word.size()) return false;
    for (char c : word)
        if (*p++ != c) return false;
    return true;
}

// True only if the line holds these N keys in order and nothing more: "kerning first=32 second=65
// amount=-1" gives 32, 65, -1. On false, out may be partly filled and must not be used.
template <size_t N>
bool readPlainLine(std::string_view line, std::string_view tag, const std::string_view (&keys)[N],
                   int (&out)[N]) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && isBlank(*p)) ++p;
    // The blank required after the tag keeps "char" from matching a "chars count=95" line.
    if (!startsWith(p, end, tag) || p + tag.size() >= end || !isBlank(p[tag.size()])) return false;
    p += tag.size();
    for (size_t k = 0; k < N; ++k) {
        while (p < end && isBlank(*p)) ++p;
        const std::string_view key = keys[k];
        if (!startsWith(p, end, key) || p + key.size() >= end || p[key.size()] != '=') return false;
        p += key.size() + 1;
        bool negative = p < end && *p == '-';
        if (negative) ++p;
        // Up to nine digits cannot overflow; longer numbers take the general path.
        const char* digits = p;
        int value = 0;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 9)
            value = value * 10 + (*p++ - '0');
        // After nine digits a tenth is still at p and is not a blank, so 1234567890 is turned down
        // here, as are "12a" and an empty value.
        if (p == digits || (p < end && !isBlank(*p))) return false;
        out[k] = negative ? -value : value;
    }
    while (p < end && isBlank(*p)) ++p;
    return p == end;
}

// The order must match the indexes addChar() uses: v[3] is the width, v[8] the page.
constexpr std::string_view kCharKeys[] = {"id",      "x",       "y",        "width", "height",
                                          "xoffset", "yoffset", "xadvance", "page",  "chnl"};
constexpr std::string_view kKerningKeys[] = {"first", "second", "amount"};

// Reads the integer attributes a line must carry; logs the first problem.
class LineReader {
public:
    LineReader(const Element& e, const std::string& file, int line)
        : e_(e), file_(file), line_(line) {}

    // When an optional key is absent, out keeps its value, so callers set the default beforehand.
    bool get(std::string_view key, int& out, bool required = true) {
        const std::string_view* v = e_.find(key, hint_);
        if (!v) {
            if (!required) return true;
            ELOGE(kTag, "%s:%d: %.*s: '%.*s' missing", file_.c_str(), line_, int(e_.tag.size()),
                  e_.tag.data(), int(key.size()), key.data());
            return false;
        }
        const char* b = v->data();
        const char* end = b + v->size();
        // from_chars accepts a minus sign but no plus.
        if (b != end && *b == '+') ++b;
        auto [p, ec] = std::from_chars(b, end, out);
        // ec reports numbers too large for an int; p != end refuses "12px", which from_chars alone
        // would read as 12.
        if (ec != std::errc() || p != end || v->empty()) {
            ELOGE(kTag, "%s:%d: %.*s: %.*s='%.*s' is not a number", file_.c_str(), line_,
                  int(e_.tag.size()), e_.tag.data(), int(key.size()), key.data(), int(v->size()),
                  v->data());
            return false;
        }
        return true;
    }

private:
    // References, not copies: a reader is made for one line and must not outlive its Element or
    // the file name.
    const Element& e_;
    const std::string& file_;
    int line_;
    size_t hint_ = 0;
};

}  // namespace

RefPtr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text,
                                                       const std::string& name) {
    RefPtr<BMFontConfiguration> cfg(new BMFontConfiguration());
    cfg->name_ = name;
    bool haveCommon = false;
    int pageCount = 0;
    std::vector<int> pageLines;  // where each page was declared, 0 = not declared
    // Glyphs wait here until the whole text is read, because their page and rectangle are checked
    // against the common line, which may come after them. The line number is kept for the error
    // message.
    struct PendingChar {
        CharDef def;
        int line;
    };
    std::vector<PendingChar> chars;

    std::string_view all(text);
    Element e;
    int lineNo = 0;
    // id, x, y, width, height, xoffset, yoffset, xadvance, page, chnl
    auto addChar = [&](const int(&v)[10]) {
        if (v[0] < 0 || v[3] < 0 || v[4] < 0) {
            ELOGE(kTag, "%s:%d: char %d: negative id or size", name.c_str(), lineNo, v[0]);
            return false;
        }
        CharDef d;
        d.id = static_cast<char32_t>(v[0]);
        d.rect = Rect(float(v[1]), float(v[2]), float(v[3]), float(v[4]));
        d.xOffset = v[5];
        d.yOffset = v[6];
        d.xAdvance = v[7];
        d.page = v[8];
        chars.push_back({d, lineNo});
        return true;
    };
    size_t pos = 0;
    // For "a\nb", of size 3, lines start at 0 and 2, and pos ends at 4. The <= lets empty text, or
    // text ending in a newline, give one last empty line, which is skipped.
    while (pos <= all.size()) {
        size_t nl = all.find('\n', pos);
        if (nl == std::string_view::npos) nl = all.size();
        std::string_view line = all.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // With CRLF line ends the carriage return would otherwise stick to the last value and make
        // it no number.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        int values[10];
        if (readPlainLine(line, "char", kCharKeys, values)) {
            if (!addChar(values)) return {};
            if (nl == all.size()) break;
            continue;
        }
        int kerning[3];
        if (readPlainLine(line, "kerning", kKerningKeys, kerning)) {
            // A repeated pair overwrites the earlier amount, so the last line wins.
            cfg->kernings_[kernKey(char32_t(kerning[0]), char32_t(kerning[1]))] = kerning[2];
            if (nl == all.size()) break;
            continue;
        }
        splitLine(line, e);
        if (e.tag.empty()) {
            if (nl == all.size()) break;
            continue;
        }
        LineReader r(e, name, lineNo);
        if (e.tag == "common") {
            if (!r.get("lineHeight", cfg->lineHeight_) || !r.get("base", cfg->base_) ||
                !r.get("scaleW", cfg->scaleW_) || !r.get("scaleH", cfg->scaleH_) ||
                !r.get("pages", pageCount))
                return {};
            // The upper limit also bounds the two assign() calls below, as pageCount comes
            // straight from the text.
            if (pageCount < 1 || pageCount > 64 || cfg->lineHeight_ <= 0 || cfg->scaleW_ <= 0 ||
                cfg->scaleH_ <= 0) {
                ELOGE(kTag, "%s:%d: common: lineHeight, scaleW, scaleH and pages must be positive",
                      name.c_str(), lineNo);
                return {};
            }
            haveCommon = true;
            // A second common line starts the pages afresh: those declared before it must be
            // declared again.
            cfg->pageFiles_.assign(pageCount, std::string());
            pageLines.assign(pageCount, 0);
        } else if (e.tag == "page") {
            int id = 0;
            if (!r.get("id", id)) return {};
            // The id is checked against pageCount and used as an index into vectors sized by it,
            // so common has to come first.
            if (!haveCommon) {
                ELOGE(kTag, "%s:%d: page before common", name.c_str(), lineNo);
                return {};
            }
            const std::string_view* file = e.find("file");
            if (id < 0 || id >= pageCount || !file || file->empty()) {
                ELOGE(kTag, "%s:%d: page %d: %s", name.c_str(), lineNo, id,
                      (!file || file->empty()) ? "no file" : "id outside common's page count");
                return {};
            }
            cfg->pageFiles_[id] = std::string(*file);
            pageLines[id] = lineNo;
        } else if (e.tag == "char") {
            // Reached by char lines the fast path turned down, such as those with keys in another
            // order. Here page and chnl may be missing and then count as 0.
            int id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, page = 0;
            if (!r.get("id", id) || !r.get("x", x) || !r.get("y", y) || !r.get("width", w) ||
                !r.get("height", h) || !r.get("xoffset", xo) || !r.get("yoffset", yo) ||
                !r.get("xadvance", adv) || !r.get("page", page, false))
                return {};
            // Must be a number if present, but its value is not stored in the glyph.
            int chnl = 0;
            if (!r.get("chnl", chnl, false)) return {};
            if (!addChar({id, x, y, w, h, xo, yo, adv, page, chnl})) return {};
        } else if (e.tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!r.get("first", first) || !r.get("second", second) || !r.get("amount", amount))
                return {};
            cfg->kernings_[kernKey(char32_t(first), char32_t(second))] = amount;
        } else if (e.tag == "chars" || e.tag == "kernings") {
            // The count is only checked for being a number; it is not compared with the lines that
            // follow.
            int count = 0;
            if (!r.get("count", count, false)) return {};
        }
        // "info" and unknown tags carry nothing a label needs.
        if (nl == all.size()) break;
    }

    if (!haveCommon) {
        ELOGE(kTag, "%s: no common line", name.c_str());
        return {};
    }
    for (int i = 0; i < pageCount; ++i) {
        // Line numbers start at 1, so 0 can stand for a page that was never declared.
        if (pageLines[i] == 0) {
            ELOGE(kTag, "%s: page %d declared by common but missing", name.c_str(), i);
            return {};
        }
    }
    for (const PendingChar& pc : chars) {
        const CharDef& d = pc.def;
        if (d.page < 0 || d.page >= pageCount) {
            ELOGE(kTag, "%s:%d: char %u: page %d does not exist", name.c_str(), pc.line,
                  unsigned(d.id), d.page);
            return {};
        }
        // Touching the edge is allowed: on a page 256 wide, a glyph at x 250 may be 6 wide, ending
        // at 256, but not 7.
        if (d.rect.minX() < 0 || d.rect.minY() < 0 || d.rect.maxX() > cfg->scaleW_ ||
            d.rect.maxY() > cfg->scaleH_) {
            ELOGE(kTag, "%s:%d: char %u: rectangle %g,%g %gx%g outside the %dx%d page",
                  name.c_str(), pc.line, unsigned(d.id), d.rect.minX(), d.rect.minY(),
                  d.rect.size.width, d.rect.size.height, cfg->scaleW_, cfg->scaleH_);
            return {};
        }
        // A repeated id replaces the earlier glyph.
        cfg->chars_[d.id] = d;
    }
    // Page declaration lines for error messages of create().
    cfg->pageLines_ = std::move(pageLines);
    return cfg;
}

RefPtr<BMFontConfiguration> BMFontConfiguration::create(const std::string& fntFile) {
    auto& c = cache();
    // The key is the name as given, not the resolved path. Failures are not stored, so a later
    // call tries the file again.
    auto hit = c.find(fntFile);
    if (hit != c.end()) return hit->second;

    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(fntFile);
    if (full.empty()) {
        ELOGE(kTag, "%s: not found", fntFile.c_str());
        return {};
    }
    std::string text = files.getStringFromFile(full);
    RefPtr<BMFontConfiguration> cfg = parse(text, fntFile);
    if (!cfg) return {};
    // A missing page is told now, as the font is loaded; the picture is read when needed.
    for (size_t i = 0; i < cfg->pageFiles_.size(); ++i) {
        const std::string& page = cfg->pageFiles_[i];
        // The picture is looked up relative to the font file first, and by its name alone only if
        // that finds nothing.
        std::string pagePath = files.fullPathFromRelativeFile(page, full);
        if (pagePath.empty()) pagePath = files.fullPathForFilename(page);
        if (pagePath.empty()) {
            ELOGE(kTag, "%s:%d: page %zu: picture '%s' not found", fntFile.c_str(),
                  cfg->pageLines_[i], i, page.c_str());
            return {};
        }
        cfg->pagePaths_.push_back(std::move(pagePath));
    }
    // One slot per page, so the same id indexes the paths, the pictures and the tried flags.
    cfg->pages_.resize(cfg->pagePaths_.size());
    cfg->pageTried_.assign(cfg->pagePaths_.size(), false);
    c[fntFile] = cfg;
    return cfg;
}

// Const, yet it fills in pages_ and pageTried_, so a picture can be loaded through a const
// configuration. The id must be below the page count, as it is not checked here.
void BMFontConfiguration::loadPage(size_t id) const {
    // Set before the load and left set if it fails, so the flag records the attempt and a null
    // picture the failure.
    pageTried_[id] = true;
    pages_[id] = TextureCache::getInstance().addImage(pagePaths_[id]);
    if (!pages_[id])
        ELOGE(kTag, "%s:%d: page %zu: picture '%s' cannot be read", name_.c_str(), pageLines_[id],
              id, pageFiles_[id].c_str());
}

void BMFontConfiguration::purgeCachedData() {
    // Drops only the cache's own references: a configuration held elsewhere lives on, while the
    // next create() reads the file anew.
    cache().clear();
}

}  // namespace engine
