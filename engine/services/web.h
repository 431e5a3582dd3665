// Web client: HTTP(S) GET of texts, bytes and textures without blocking the frame.
// Transfers run on libcurl's multi interface and advance only inside WebClient::Poll(),
// which the frame loop calls once per frame; results are delivered there, on its thread.
//
// Every callback runs inside a Poll, never inside the Get call that started the
// request, and no thread touches game state. A routine waits for a request with
// `co_await request;` (or WaitFor(request)): a WebRequest is done once its callback ran.
//
// Outcome rules (WebResponse):
//   ok        2xx status and the whole body within maxBytes (and, for a texture, decoded)
//   kind      WebError::None when ok, else what went wrong:
//     NetworkUnreachable  Application::IsNetworkReachable() was false at Get
//     UnsupportedUrl      not an http/https address
//     CannotConnect       no connection (refused, unknown host)
//     Timeout             timeoutSeconds passed before the body was complete
//     SizeLimit           the body grew past maxBytes (the transfer is aborted)
//     HttpStatus          a non-2xx answer (body kept, status set)
//     Decode              a texture whose bytes the decoder refused, or no decoder
//     Other               any other failure
//   error     "" when ok, else a description for log lines: "network unreachable",
//             "unsupported url", "timeout", "size limit", "HTTP 404", "decode: ...",
//             or libcurl's description
// Each failure logs one warning "WebClient GET <url> failed: <error>". Redirects are
// followed (at most 5, http/https only). Loopback addresses never go through a proxy.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

struct WebRequestOptions {
    double timeoutSeconds = 30;          // whole transfer, connection included; <= 0: no limit
    size_t maxBytes = 16 * 1024 * 1024;  // body limit
};

enum class WebError {
    None,
    NetworkUnreachable,
    UnsupportedUrl,
    CannotConnect,
    Timeout,
    SizeLimit,
    HttpStatus,
    Decode,
    Other
};

struct WebResponse {
    bool ok = false;
    WebError kind = WebError::None;
    long status = 0;    // HTTP status, 0 when no answer came
    std::string error;  // see the rules above
    std::string body;   // GetText: the text without a UTF-8 byte-order mark; otherwise raw bytes
};

// A decoded picture for a texture: 8-bit RGBA, rows top first, width * height * 4 bytes.
struct WebImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

using WebCallback = std::function<void(const WebResponse&)>;
using WebImageCallback = std::function<void(const WebResponse&, const WebImage&)>;
// Turns downloaded bytes into a picture; false with error for bytes it cannot read.
// Runs inside Poll on the main thread. The assets module installs its PNG decoder.
using WebImageDecoder = std::function<bool(const std::string& bytes, WebImage& out, std::string& error)>;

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
    // The picture of a texture request once done and ok; empty otherwise.
    const WebImage& Image() const;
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
    // Starts a GET whose body is raw bytes (packs, sounds).
    static WebRequest GetBytes(const std::string& url, const WebRequestOptions& options, WebCallback callback);
    static WebRequest GetBytes(const std::string& url, WebCallback callback) {
        return GetBytes(url, WebRequestOptions{}, std::move(callback));
    }
    // Starts a GET of a picture; its bytes go through decoder (empty: the installed
    // one) in the Poll that finishes it, then the callback gets the picture.
    static WebRequest GetTexture(const std::string& url, const WebRequestOptions& options, WebImageCallback callback,
                                 WebImageDecoder decoder = {});
    // The decoder GetTexture uses when given none (empty: none, textures then fail).
    static void SetImageDecoder(WebImageDecoder decoder);

    // Advances transfers without blocking and runs the callbacks of requests that
    // finished before or during this call. Callbacks queued while callbacks run (a
    // callback starting a request that fails at once) wait for the next Poll.
    static void Poll();
    // Requests started and not yet done.
    static size_t ActiveCount();
    // While a transfer is in flight, blocks up to `milliseconds` of real time for network
    // activity on it (returns at once when nothing is in flight): a fixed-clock run lets
    // a loopback answer arrive within a frame or two instead of racing past its wait.
    static void WaitForActivity(int milliseconds);
    // Cancels every request (no callbacks run, also from inside a callback) and frees
    // the transfer machinery; the client starts afresh on the next Get.
    static void Shutdown();

private:
    static WebRequest Start(const std::string& url, const WebRequestOptions& options,
                            std::shared_ptr<detail::WebRequestState> state);
};

}  // namespace tw
