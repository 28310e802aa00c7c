// zlib_pack zlib|gzip LEVEL IN OUT: compresses IN with the real zlib, for the inflater's test.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    // Exit code 2 means a wrong argument count and 1 a zlib failure; the test accepts only 0.
    if (argc != 5) return 2;
    bool gzip = std::strcmp(argv[1], "gzip") == 0;
    std::ifstream in(argv[3], std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    z_stream zs{};
    // 31 is 15 + 16: the largest window, with 16 asking for a gzip wrapper instead of the zlib
    // one.
    if (deflateInit2(&zs, std::atoi(argv[2]), Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return 1;
    // deflateBound needs the initialised stream, because the bound depends on its settings. With
    // that much room, one Z_FINISH call can complete the stream.
    std::vector<unsigned char> out(deflateBound(&zs, data.size()) + 64);
    zs.next_in = data.data();
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) return 1;
    out.resize(zs.total_out);
    deflateEnd(&zs);
    std::ofstream(argv[4], std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return 0;
}
