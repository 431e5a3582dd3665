/*
 * Runs HTTP GET requests through one shared curl multi handle, with the state in a single
 * ClientState. A Get call builds a WebRequestState and passes it to Start, which puts it in
 * `transferring` or, on an early failure, in `finished`. Poll advances curl, lets CollectFinished
 * move ended transfers across, then swaps `finished` into `delivering` and runs decoder and
 * callback for each entry. Handles share the state by shared_ptr, so a response stays readable
 * after the client has dropped it. Nothing here takes a lock around that state, so calls belong on
 * one thread.
 */
#include "engine/services/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/application.h"

namespace tw {
namespace detail {

// Shared by the WebRequest handles and the client's lists. curl holds raw pointers to it (private
// data, write target, error buffer), so it must stay at one address and outlive `easy`;
// ReleaseEasy has to run before the last reference goes.
struct WebRequestState {
    std::string url;
    WebRequestOptions options;
    WebCallback callback;
    WebImageCallback imageCallback;
    WebImageDecoder decoder;  // set for texture requests
    WebImage image;
    bool text = true;
    CURL* easy = nullptr;
    WebResponse response;
    // Set by WriteBody, because curl reports its abort as a plain write error; Complete uses the
    // flag to tell the two apart.
    bool sizeExceeded = false;
    bool done = false;
    bool cancelled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

using StatePtr = std::shared_ptr<detail::WebRequestState>;

// A request sits in at most one of the three lists and moves forward through them. The lists own
// the state, so a transfer goes on even if the caller drops its handle.
struct ClientState {
    CURLM* multi = nullptr;
    std::vector<StatePtr> transferring;  // easy handle in `multi`
    std::vector<StatePtr> finished;      // outcome known, callback not yet run
    std::vector<StatePtr> delivering;    // the batch Poll is handing out now
    WebImageDecoder defaultDecoder;
    bool polling = false;
};

ClientState& Client() {
    static ClientState s;
    return s;
}

const WebResponse& EmptyResponse() {
    static const WebResponse r;
    return r;
}

const WebImage& EmptyImage() {
    static const WebImage image;
    return image;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Accepts a url only when CheckURL returns an empty string and the scheme, compared in lower case,
// is http or https: a scheme of "HTTPS" passes, "ftp" does not.
bool IsHttpUrl(const std::string& url) {
    if (!Application::CheckURL(url).empty()) return false;
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// Loopback never goes through a proxy; the user's own no_proxy list still applies.
std::string NoProxyList() {
    const char* env = std::getenv("no_proxy");
    if (env == nullptr || *env == '\0') env = std::getenv("NO_PROXY");
    std::string list = env ? env : "";
    if (!list.empty()) list += ",";
    return list + "localhost,127.0.0.0/8,::1";
}

// curl calls this for each piece of the body. The check comes before the append, so the body never
// exceeds maxBytes: with a limit of 10 and 8 bytes held, a piece of 2 is stored and a piece of 3
// aborts.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* st = static_cast<detail::WebRequestState*>(user);
    const size_t len = size * count;
    if (st->response.body.size() + len > st->options.maxBytes) {
        st->sizeExceeded = true;
        return 0;  // anything but len aborts the transfer
    }
    st->response.body.append(data, len);
    return len;
}

void QueueFinished(const StatePtr& st) { Client().finished.push_back(st); }

void Fail(WebResponse& r, WebError kind, std::string error) {
    r.ok = false;
    r.kind = kind;
    r.error = std::move(error);
}

// For failures found before a transfer is under way. Queuing instead of calling back keeps the
// callback out of the Get call; a later Poll delivers it.
void FailSoon(const StatePtr& st, WebError kind, std::string error) {
    Fail(st->response, kind, std::move(error));
    QueueFinished(st);
}

CURL* MakeEasy(detail::WebRequestState& st) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, st.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &st);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &st);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, st.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (st.options.timeoutSeconds > 0) {
        // A curl timeout of 0 means no limit, so a tiny positive value is raised to 1 ms: 0.0004 s
        // would otherwise truncate to 0.
        long ms = std::max(1L, static_cast<long>(st.options.timeoutSeconds * 1000.0));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
    }
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(st.options.maxBytes));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    const std::string agent = "Tailwag/" + Application::Version();
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());  // curl copies option strings
    const std::string noProxy = NoProxyList();
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    return easy;
}

// The easy handle must leave the multi handle before it is cleaned up, as curl requires. Clearing
// the pointer makes a second call harmless.
void ReleaseEasy(detail::WebRequestState& st) {
    if (st.easy == nullptr) return;
    if (Client().multi) curl_multi_remove_handle(Client().multi, st.easy);
    curl_easy_cleanup(st.easy);
    st.easy = nullptr;
}

// Turns curl's result into the WebResponse; st.easy must still be open, since the status is read
// from it. The order of tests matters: the size limit comes first because an abort by WriteBody
// also arrives as a curl error. Transport failures drop the partial body, while a non-2xx answer
// keeps its own.
void Complete(detail::WebRequestState& st, CURLcode rc) {
    WebResponse& r = st.response;
    curl_easy_getinfo(st.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.ok = false;
    if (st.sizeExceeded || rc == CURLE_FILESIZE_EXCEEDED) {
        Fail(r, WebError::SizeLimit, "size limit");
        r.body.clear();
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        Fail(r, WebError::Timeout, "timeout");
        r.body.clear();
    } else if (rc != CURLE_OK) {
        const bool noConnection = rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
                                  rc == CURLE_COULDNT_RESOLVE_PROXY;
        Fail(r, noConnection ? WebError::CannotConnect : WebError::Other,
             st.errorBuffer[0] ? st.errorBuffer : curl_easy_strerror(rc));
        r.body.clear();
    } else if (r.status < 200 || r.status > 299) {
        Fail(r, WebError::HttpStatus, "HTTP " + std::to_string(r.status));
    } else {
        r.ok = true;
        r.kind = WebError::None;
        if (st.text && r.body.rfind("\xEF\xBB\xBF", 0) == 0) r.body.erase(0, 3);
    }
}

// Runs a texture request's decoder; a refusal (or a throw) turns the outcome into Decode.
void Decode(detail::WebRequestState& st) {
    if (!st.decoder || !st.response.ok) return;
    std::string why;
    bool decoded = false;
    try {
        decoded = st.decoder(st.response.body, st.image, why);
    } catch (const std::exception& e) {
        why = std::string("decoder threw: ") + e.what();
    }
    // The positive checks come before the casts, as a negative int would become a huge size_t. A
    // 2x3 picture must bring 2 * 3 * 4 = 24 bytes.
    if (decoded && st.image.width > 0 && st.image.height > 0 &&
        st.image.rgba.size() == static_cast<size_t>(st.image.width) * static_cast<size_t>(st.image.height) * 4)
        return;
    if (decoded)
        why = "decoder gave a " + std::to_string(st.image.width) + "x" + std::to_string(st.image.height) +
              " picture with " + std::to_string(st.image.rgba.size()) + " bytes";
    // Clears whatever the decoder had written, so a failed request exposes no partial picture.
    st.image = WebImage{};
    Fail(st.response, WebError::Decode, "decode: " + (why.empty() ? std::string("not a picture") : why));
}

void Remove(std::vector<StatePtr>& list, const detail::WebRequestState* st) {
    list.erase(std::remove_if(list.begin(), list.end(), [st](const StatePtr& p) { return p.get() == st; }), list.end());
}

// Moves finished transfers from curl to the finished list.
void CollectFinished() {
    auto& c = Client();
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        detail::WebRequestState* raw = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
        auto it = std::find_if(c.transferring.begin(), c.transferring.end(),
                               [raw](const StatePtr& p) { return p.get() == raw; });
        if (it == c.transferring.end()) continue;
        StatePtr st = *it;
        c.transferring.erase(it);
        // Complete has to precede ReleaseEasy: it reads from the easy handle, and `msg` itself is
        // no longer valid once that handle is removed.
        Complete(*st, msg->data.result);
        ReleaseEasy(*st);
        QueueFinished(st);
    }
}

}  // namespace

bool WebRequest::IsDone() const { return !state_ || state_->done; }

bool WebRequest::IsCancelled() const { return state_ && state_->cancelled; }

const WebResponse& WebRequest::Response() const { return state_ ? state_->response : EmptyResponse(); }

const std::string& WebRequest::Url() const {
    static const std::string empty;
    return state_ ? state_->url : empty;
}

const WebImage& WebRequest::Image() const { return state_ ? state_->image : EmptyImage(); }

// Works both in flight and while waiting for delivery. A request already in Poll's `delivering`
// batch is not taken out of it; Poll sees `cancelled` and skips it.
void WebRequest::Cancel() {
    if (!state_ || state_->done) return;
    auto& c = Client();
    ReleaseEasy(*state_);
    Remove(c.transferring, state_.get());
    Remove(c.finished, state_.get());
    state_->cancelled = true;
    state_->done = true;
    state_->callback = nullptr;  // frees whatever it captured
    state_->imageCallback = nullptr;
    state_->decoder = nullptr;
}

// Common path of the Get calls. Each early failure still returns a usable handle and goes through
// FailSoon, so the caller sees one kind of outcome. The multi handle is created on first need,
// also after a Shutdown.
WebRequest WebClient::Start(const std::string& url, const WebRequestOptions& options, StatePtr st) {
    st->url = url;
    st->options = options;
    if (!IsHttpUrl(url)) {
        FailSoon(st, WebError::UnsupportedUrl, "unsupported url");
        return WebRequest(st);
    }
    if (!Application::IsNetworkReachable()) {
        FailSoon(st, WebError::NetworkUnreachable, "network unreachable");
        return WebRequest(st);
    }
    GlobalInit();
    auto& c = Client();
    if (c.multi == nullptr) c.multi = curl_multi_init();
    st->easy = c.multi ? MakeEasy(*st) : nullptr;
    if (st->easy == nullptr || curl_multi_add_handle(c.multi, st->easy) != CURLM_OK) {
        if (st->easy) curl_easy_cleanup(st->easy);
        st->easy = nullptr;
        Log::Error("WebClient cannot start a transfer for " + url);
        FailSoon(st, WebError::Other, "cannot start transfer");
        return WebRequest(st);
    }
    c.transferring.push_back(st);
    return WebRequest(st);
}

WebRequest WebClient::GetText(const std::string& url, const WebRequestOptions& options, WebCallback callback) {
    auto st = std::make_shared<detail::WebRequestState>();
    st->callback = std::move(callback);
    st->text = true;
    return Start(url, options, std::move(st));
}

WebRequest WebClient::GetBytes(const std::string& url, const WebRequestOptions& options, WebCallback callback) {
    auto st = std::make_shared<detail::WebRequestState>();
    st->callback = std::move(callback);
    st->text = false;
    return Start(url, options, std::move(st));
}

WebRequest WebClient::GetTexture(const std::string& url, const WebRequestOptions& options, WebImageCallback callback,
                                 WebImageDecoder decoder) {
    auto st = std::make_shared<detail::WebRequestState>();
    st->imageCallback = std::move(callback);
    // The default is copied now, so a later SetImageDecoder does not affect requests already
    // started.
    st->decoder = decoder ? std::move(decoder) : Client().defaultDecoder;
    st->text = false;
    if (!st->decoder) {
        st->url = url;
        FailSoon(st, WebError::Decode, "decode: no image decoder installed");
        return WebRequest(st);
    }
    return Start(url, options, std::move(st));
}

void WebClient::SetImageDecoder(WebImageDecoder decoder) { Client().defaultDecoder = std::move(decoder); }

void WebClient::Poll() {
    auto& c = Client();
    if (c.polling) {
        Log::Warning("WebClient Poll called from a web callback; ignored");
        return;
    }
    c.polling = true;
    if (c.multi != nullptr && !c.transferring.empty()) {
        int running = 0;
        curl_multi_perform(c.multi, &running);
        CollectFinished();
    }
    // Callbacks may start, cancel or shut down requests; only this batch runs now.
    c.delivering.swap(c.finished);
    // `delivering` is not changed during the walk: new failures go to `finished`, and Shutdown
    // leaves this list alone. The copied pointer keeps the state alive through its own callback.
    for (size_t i = 0; i < c.delivering.size(); ++i) {
        const StatePtr st = c.delivering[i];
        if (st->cancelled) continue;
        Decode(*st);
        // Set before the callback, so the handle reads as done inside it and Cancel has no effect
        // there.
        st->done = true;
        if (!st->response.ok) Log::Warning("WebClient GET " + st->url + " failed: " + st->response.error);
        WebCallback callback = std::move(st->callback);
        WebImageCallback imageCallback = std::move(st->imageCallback);
        st->callback = nullptr;
        st->imageCallback = nullptr;
        st->decoder = nullptr;
        try {
            if (callback) callback(st->response);
            if (imageCallback) imageCallback(st->response, st->image);
        } catch (const std::exception& e) {
            Log::Error("WebClient callback for " + st->url + " threw: " + e.what());
        } catch (...) {
            Log::Error("WebClient callback for " + st->url + " threw");
        }
    }
    c.delivering.clear();
    c.polling = false;
}

size_t WebClient::ActiveCount() {
    const auto& c = Client();
    return c.transferring.size() + c.finished.size();
}

void WebClient::WaitForActivity(int milliseconds) {
    auto& c = Client();
    if (c.multi == nullptr || c.transferring.empty() || milliseconds <= 0 || !c.finished.empty()) return;
    int events = 0;
    curl_multi_wait(c.multi, nullptr, 0, milliseconds, &events);
}

void WebClient::Shutdown() {
    auto& c = Client();
    // Goes over the three lists so that a request is cancelled at whatever stage it is in. The one
    // whose callback is running is already done and is left as it is.
    for (auto* list : {&c.transferring, &c.finished, &c.delivering}) {
        for (const StatePtr& st : *list) {
            if (st->done) continue;
            ReleaseEasy(*st);
            st->cancelled = true;
            st->done = true;
            st->callback = nullptr;
            st->imageCallback = nullptr;
            st->decoder = nullptr;
        }
        // Poll still walks its batch; it skips what is cancelled and clears it after.
        if (list != &c.delivering) list->clear();
    }
    // Comes last, after the easy handles have been removed; the null makes Start create a new
    // multi handle.
    if (c.multi) curl_multi_cleanup(c.multi);
    c.multi = nullptr;
}

}  // namespace tw
