#pragma once
// A response held in memory, handed out in pieces of the given sizes (in turn, the last size
// again and again; all at once when none are given), then an end or a failure: the reader's
// tests and fuzz target play the server with it. A source made to be stopped is stopped at the
// end of its bytes.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "http_response_reader.h"

namespace engine {

class BufferByteSource : public ByteSource {
public:
    explicit BufferByteSource(std::string bytes, std::vector<size_t> pieces = {},
                              std::string errorAtEnd = {}, bool stopAtEnd = false)
        : bytes_(std::move(bytes)),
          pieces_(std::move(pieces)),
          errorAtEnd_(std::move(errorAtEnd)),
          stopAtEnd_(stopAtEnd) {}

    bool receive(std::string& into, std::string& error) override {
        if (pos_ == bytes_.size()) {
            ended_ = true;
            error = stopAtEnd_ ? kHttpErrorCancelled : errorAtEnd_;
            return false;
        }
        size_t n = bytes_.size() - pos_;
        if (!pieces_.empty()) n = std::min(n, std::max<size_t>(1, pieces_[next_]));
        if (next_ + 1 < pieces_.size()) ++next_;
        into.append(bytes_, pos_, n);
        pos_ += n;
        return true;
    }
    bool cancelled() const override { return stopAtEnd_ && ended_; }

private:
    std::string bytes_;
    std::vector<size_t> pieces_;
    std::string errorAtEnd_;
    bool stopAtEnd_;
    bool ended_ = false;
    size_t pos_ = 0;
    size_t next_ = 0;
};

}  // namespace engine
