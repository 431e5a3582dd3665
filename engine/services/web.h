// Web client: HTTP(S) GET of texts and bytes without blocking the frame. Transfers run
// on libcurl's multi interface and advance only inside WebClient::Poll(), which the
// engine calls once per frame; every callback runs inside Poll on the caller's thread,
// never inside the Get call that started the request, and no thread touches game state.
//
// Outcome rules (WebResponse):
//   ok        2xx status and the whole body within maxBytes
//   error     "" when ok; otherwise one of
//             "network unreachable"  Application::IsNetworkReachable() was false at Get
//             "unsupported url"      not an http/https address
//             "size limit"           the body grew past maxBytes (the transfer is aborted)
//             "timeout"              timeoutSeconds passed before the body was complete
//             "HTTP <status>"        a non-2xx answer (body kept, status set)
//             anything else          libcurl's description of the failure
// Redirects are followed (at most 5, http/https only). Loopback addresses never go
// through a proxy.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tw {

struct WebRequestOptions {
    double timeoutSeconds = 30;           // whole transfer, connection included; <= 0: no limit
    size_t maxBytes = 16 * 1024 * 1024;   // body limit
};

struct WebResponse {
    bool ok = false;
    long status = 0;    // HTTP status, 0 when no answer came
    std::string error;  // see the rules above
    std::string body;   // GetText: the text without a UTF-8 byte-order mark; GetBytes: raw bytes
};

using WebCallback = std::function<void(const WebResponse&)>;

namespace detail {
struct WebRequestState;
}

// Handle of one request; copies refer to the same request. An empty handle is done.
class WebRequest {
public:
    WebRequest() = default;
    // True once the callback has run (or the request was cancelled).
    bool IsDone() const;
    // Stops the transfer; the callback never runs. Harmless when already done.
    void Cancel();
    bool IsCancelled() const;
    // The outcome once IsDone() and not cancelled.
    const WebResponse& Response() const;
    const std::string& Url() const;

private:
    friend class WebClient;
    explicit WebRequest(std::shared_ptr<detail::WebRequestState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::WebRequestState> state_;
};

class WebClient {
public:
    WebClient() = delete;

    // Starts a GET whose body is text. The callback (may be empty) runs in a later Poll.
    static WebRequest GetText(const std::string& url, const WebRequestOptions& options, WebCallback callback);
    static WebRequest GetText(const std::string& url, WebCallback callback) {
        return GetText(url, WebRequestOptions{}, std::move(callback));
    }
    // Starts a GET whose body is raw bytes (images, packs).
    static WebRequest GetBytes(const std::string& url, const WebRequestOptions& options, WebCallback callback);
    static WebRequest GetBytes(const std::string& url, WebCallback callback) {
        return GetBytes(url, WebRequestOptions{}, std::move(callback));
    }

    // Advances transfers without blocking and runs the callbacks of requests that
    // finished before or during this call. Callbacks queued while callbacks run (a
    // callback starting a request that fails at once) wait for the next Poll.
    static void Poll();
    // Requests started and not yet done.
    static size_t ActiveCount();
    // Cancels every request (no callbacks run) and frees the transfer machinery; the
    // client starts afresh on the next Get.
    static void Shutdown();

private:
    static WebRequest Start(const std::string& url, const WebRequestOptions& options, WebCallback callback,
                            bool text);
};

}  // namespace tw
