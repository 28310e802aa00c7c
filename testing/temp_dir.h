#pragma once
// A fresh folder in the temporary folder for one test, removed with everything in it when the
// object goes: a test that fails (an ASSERT returning early, an exception) leaves nothing behind.

#include <filesystem>
#include <string>

namespace brisk::testing {

class TempDir {
public:
    // The folder is <temp>/<prefix>XXXXXX, made here; throws when it cannot be made.
    explicit TempDir(const std::string& prefix = "brisk-test-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

}  // namespace brisk::testing
