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

struct WebRequestState {
    std::string url;
    WebRequestOptions options;
    WebCallback callback;
    bool text = true;
    CURL* easy = nullptr;
    WebResponse response;
    bool sizeExceeded = false;
    bool done = false;
    bool cancelled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

using StatePtr = std::shared_ptr<detail::WebRequestState>;

struct ClientState {
    CURLM* multi = nullptr;
    std::vector<StatePtr> transferring;  // easy handle in `multi`
    std::vector<StatePtr> finished;      // outcome known, callback not yet run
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

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

void FailSoon(const StatePtr& st, std::string error) {
    st->response.ok = false;
    st->response.error = std::move(error);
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

void ReleaseEasy(detail::WebRequestState& st) {
    if (st.easy == nullptr) return;
    if (Client().multi) curl_multi_remove_handle(Client().multi, st.easy);
    curl_easy_cleanup(st.easy);
    st.easy = nullptr;
}

void Complete(detail::WebRequestState& st, CURLcode rc) {
    WebResponse& r = st.response;
    curl_easy_getinfo(st.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.ok = false;
    if (st.sizeExceeded || rc == CURLE_FILESIZE_EXCEEDED) {
        r.error = "size limit";
        r.body.clear();
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        r.error = "timeout";
        r.body.clear();
    } else if (rc != CURLE_OK) {
        r.error = st.errorBuffer[0] ? st.errorBuffer : curl_easy_strerror(rc);
        r.body.clear();
    } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.ok = true;
        if (st.text && r.body.rfind("\xEF\xBB\xBF", 0) == 0) r.body.erase(0, 3);
    }
}

void Remove(std::vector<StatePtr>& list, const detail::WebRequestState* st) {
    list.erase(std::remove_if(list.begin(), list.end(), [st](const StatePtr& p) { return p.get() == st; }),
               list.end());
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

void WebRequest::Cancel() {
    if (!state_ || state_->done) return;
    auto& c = Client();
    ReleaseEasy(*state_);
    Remove(c.transferring, state_.get());
    Remove(c.finished, state_.get());
    state_->cancelled = true;
    state_->done = true;
    state_->callback = nullptr;  // frees whatever it captured
}

WebRequest WebClient::Start(const std::string& url, const WebRequestOptions& options, WebCallback callback,
                            bool text) {
    auto st = std::make_shared<detail::WebRequestState>();
    st->url = url;
    st->options = options;
    st->callback = std::move(callback);
    st->text = text;
    if (!IsHttpUrl(url)) {
        Log::Warning("WebClient Get refused: unsupported url " + url);
        FailSoon(st, "unsupported url");
        return WebRequest(st);
    }
    if (!Application::IsNetworkReachable()) {
        FailSoon(st, "network unreachable");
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
        FailSoon(st, "cannot start transfer");
        return WebRequest(st);
    }
    c.transferring.push_back(st);
    return WebRequest(st);
}

WebRequest WebClient::GetText(const std::string& url, const WebRequestOptions& options, WebCallback callback) {
    return Start(url, options, std::move(callback), true);
}

WebRequest WebClient::GetBytes(const std::string& url, const WebRequestOptions& options, WebCallback callback) {
    return Start(url, options, std::move(callback), false);
}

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
    std::vector<StatePtr> batch;
    batch.swap(c.finished);
    for (const StatePtr& st : batch) {
        if (st->cancelled) continue;
        st->done = true;
        WebCallback callback = std::move(st->callback);
        st->callback = nullptr;
        if (!callback) continue;
        try {
            callback(st->response);
        } catch (const std::exception& e) {
            Log::Error("WebClient callback for " + st->url + " threw: " + e.what());
        } catch (...) {
            Log::Error("WebClient callback for " + st->url + " threw");
        }
    }
    c.polling = false;
}

size_t WebClient::ActiveCount() {
    const auto& c = Client();
    return c.transferring.size() + c.finished.size();
}

void WebClient::Shutdown() {
    auto& c = Client();
    for (auto* list : {&c.transferring, &c.finished}) {
        for (const StatePtr& st : *list) {
            ReleaseEasy(*st);
            st->cancelled = true;
            st->done = true;
            st->callback = nullptr;
        }
        list->clear();
    }
    if (c.multi) curl_multi_cleanup(c.multi);
    c.multi = nullptr;
}

}  // namespace tw
