#pragma once
// Typed key-value settings (int, bool, string) on SQLite, durable at once: every set is its own
// committed transaction in WAL mode with synchronous=FULL, so a value that was set survives a
// crash, a kill or a power cut. Writes that belong together go in one Batch, committed as one
// transaction: after a kill either all of them are stored or none. A corrupt file is moved
// aside, never deleted. A file that can be read but not written at start (a read-only folder, a
// full disk) is opened read-only: its values are read and changes live in memory for the
// session. When writes start failing later (the disk filled up), the file keeps its last
// committed values, the changes are held in memory and said in the log once, and the next write
// that succeeds stores them all. When no file can be used at all, values live in memory for the
// session. Either way the game keeps running.
// A new store has no file until its first write: that write lays out the file under a draft
// name, unsynced, and makes it durable with one sync before it takes the store's name, so a
// crash leaves either no file or the whole first commit.
// Values read from the file are kept, so reading a flag many times a second costs no file
// access; the file is one process's at a time (a second process writing it is not seen).
// Thread-safe. The web build defines this class over the page's local storage instead
// (engine/src/io/local_storage), with the same reads and conversions.

#include <map>
#include <mutex>
#include <string>

#include "engine/base/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    // The game's store; opens FileUtils::getWritablePath() + "settings.db" on first use unless
    // open() was called before.
    static SettingsStore& getInstance();

    // Holds the store for its thread while it lives; the writes made meanwhile (sets and
    // removes, through any accessor) are committed together when the outermost Batch ends.
    class Batch {
    public:
        explicit Batch(SettingsStore& store = SettingsStore::getInstance());
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SettingsStore& store_;
    };

    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (creating when missing) the store at path, closing any open one. True when values
    // are kept in the file; false when the store fell back to memory (logged).
    bool open(const std::string& path);
    // Closes the file; the next use reopens the same path.
    void close();
    std::string path() const;
    // False while changes are kept in memory only (no usable file, or writes failing).
    bool isPersistent() const;

    // Reads convert between kinds: a string "12" reads as 12, "true" or a non-zero number as
    // true, an integer as its decimal text.
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    void setIntegerForKey(const std::string& key, int value);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setBoolForKey(const std::string& key, bool value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);

private:
    // ReadOnly: values are read from the file, changes are held in memory_.
    enum class State { Closed, Open, ReadOnly, Memory };
    enum class OpenResult { Ok, Corrupt, Failed };

    void ensureOpenLocked();
    bool openLocked(const std::string& path);
    OpenResult tryOpenLocked(const std::string& path, std::string& why);
    // An existing, non-empty store file: checked, then opened for reads and writes.
    OpenResult openFileLocked(const std::string& path, std::string& why);
    // A new store: the draft file (path + ".new") laid out empty, where the first flush writes.
    bool openDraftLocked(std::string& why);
    // Gives the draft the store's name once it holds the first commit; false leaves no draft.
    bool publishDraftLocked(std::string& why);
    void closeDraftLocked();
    // The statements and the connection, nothing else.
    void closeDatabaseLocked();
    bool prepareStatementsLocked(std::string& why);
    bool tryOpenReadOnlyLocked(const std::string& path);
    void closeLocked();
    // The name the corrupt file now has, or "" when it could not be moved.
    std::string moveAsideLocked(const std::string& path);
    bool readLocked(const std::string& key, Value& out);
    // A null value removes the key.
    void writeLocked(const std::string& key, const Value& value);
    // Stores the changes held in memory_ in one commit (when the file takes writes); on failure
    // they stay held and the first failure of a run of them is logged.
    void flushLocked();

    // Recursive: a Batch holds it while the accessors take it again.
    mutable std::recursive_mutex mutex_;
    State state_ = State::Closed;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    // Changes not in the file yet: those of an open Batch, those whose write failed, and in
    // read-only and memory mode all of them. Read before the file; a null value is a key
    // removed.
    std::map<std::string, Value> memory_;
    // What the file holds, as read since it was last written; a null value is a key it lacks.
    std::map<std::string, Value> fileValues_;
    int batchDepth_ = 0;
    // No file at path_ yet: writes go to the draft (db_, when it is open) until one is stored.
    bool unpublished_ = false;
    // Writes are failing; said once until one succeeds again.
    bool writeFailing_ = false;
};

}  // namespace engine
