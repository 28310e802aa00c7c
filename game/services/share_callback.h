#pragma once
// Listeners for the result of a share the host carried out. A listener adds itself to
// g_ShareCallbacks while it exists; the host's share result is handed to every listener there.
// This is the plain list; the host bridge delivers into it.

#include <vector>

namespace services {

class ShareCallback {
public:
    virtual ~ShareCallback() = default;
    // err 200 is a completed share; `des` describes the result.
    virtual void onUmShared(int err, const char* des) = 0;
};

// The current listeners, in the order they were added (main thread only).
extern std::vector<ShareCallback*> g_ShareCallbacks;

void addShareCallback(ShareCallback* callback);
void removeShareCallback(ShareCallback* callback);
// Tells every current listener; a listener may remove itself (or others) while it is told.
void notifyShareCallbacks(int err, const char* des);

}  // namespace services
