#pragma once
// One request that was received in whole, handed to httplib as its stream: reads come from the
// received bytes, writes go to the connection's socket, bounded in time.

#include <httplib.h>

#include <string>
#include <string_view>

namespace service {

class RequestStream : public httplib::Stream {
public:
    RequestStream(int socket, std::string_view request, std::string address, int port,
                  int writeTimeoutMs);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    int socket_;
    std::string_view request_;
    size_t read_ = 0;
    std::string address_;
    int port_;
    int writeTimeoutMs_;
};

}  // namespace service
