#include "shell/browser_bridge.hpp"

#include "shell/token.hpp"

#include <fmt/format.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace corvello::shell {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
// Requests on one connection before it is closed (the client opens another).
constexpr std::size_t kRequestsPerConnection = 10'000;
// Answers are gathered up to this size and sent in one write.
constexpr std::size_t kWriteChunk = 64 * 1024;

// A long list's text is moved into the answer rather than copied.
void json_answer(httplib::Response& res, int status, std::string&& body) {
    res.status = status;
    res.body = std::move(body);
    res.headers.erase("Content-Type");
    res.set_header("Content-Type", kJson);
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The q value among an Accept-Encoding entry's parameters ("q=0.5"); 1 when
// absent, 0 when unreadable.
double quality(std::string_view params) {
    while (!params.empty()) {
        const auto semicolon = params.find(';');
        const std::string_view param = trim(params.substr(0, semicolon));
        params = semicolon == std::string_view::npos ? std::string_view() : params.substr(semicolon + 1);
        if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') continue;
        const std::string_view value = trim(param.substr(2));
        double q = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), q);
        return error == std::errc() && end == value.data() + value.size() ? q : 0;
    }
    return 1;
}

// The command of an /invoke path, or "" for any other path.
std::string invoked_command(const httplib::Request& req) {
    constexpr std::string_view prefix = "/invoke/";
    if (!req.path.starts_with(prefix)) return {};
    return req.path.substr(prefix.size());
}

// Whether an Accept-Encoding value admits Brotli: "br" or "*" listed with a
// quality above zero ("br;q=0" refuses it, and an explicit "br" entry wins
// over "*").
bool accepts_brotli(std::string_view accept) {
    std::optional<bool> br, any;
    while (!accept.empty()) {
        const auto comma = accept.find(',');
        std::string_view entry = accept.substr(0, comma);
        accept = comma == std::string_view::npos ? std::string_view() : accept.substr(comma + 1);
        const auto semicolon = entry.find(';');
        std::string coding(trim(entry.substr(0, semicolon)));
        std::transform(coding.begin(), coding.end(), coding.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool wanted = semicolon == std::string_view::npos || quality(entry.substr(semicolon + 1)) > 0;
        if (coding == "br") br = wanted;
        else if (coding == "*") any = wanted;
    }
    return br.value_or(any.value_or(false));
}

// Sends bytes as the body exactly as they are: a provider of known length is
// never compressed by httplib. `owner` keeps the bytes alive until sent.
void send_unchanged(httplib::Response& res, const std::string& type, std::string_view bytes,
                    std::shared_ptr<const void> owner = nullptr) {
    if (bytes.empty()) {  // a provider needs a length above zero
        res.set_content(std::string(), type);
        return;
    }
    res.set_content_provider(bytes.size(), type,
                             [bytes, owner](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(bytes.data() + offset, length);
                             });
}


using Clock = std::chrono::steady_clock;

// One accepted socket as httplib reads and writes it, with the bridge's
// deadlines: a request's head and body must arrive within request_time of
// its first byte, an idle connection is closed after idle_time, and the
// answer leaves in as few writes as its size allows (with TCP_NODELAY, so
// nothing waits for the client's acknowledgement). Every wait also ends when
// the server stops.
class Connection final : public httplib::Stream {
public:
    Connection(int sock, int stop_fd, const BridgeLimits& limits) : sock_(sock), stop_fd_(stop_fd), limits_(limits) {}

    // Waits for the first byte of the next request; false when the client
    // closed, stayed idle too long, or the server is stopping.
    bool await_request() {
        if (pos_ < len_) return begin_request();
        if (!wait(POLLIN, Clock::now() + limits_.idle_time)) return false;
        return fill() && begin_request();
    }

    bool flush() {
        std::size_t sent = 0;
        while (sent < out_.size()) {
            if (!wait(POLLOUT, Clock::now() + limits_.write_time)) return fail();
            const ssize_t n = ::send(sock_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) return fail();
            sent += static_cast<std::size_t>(n);
        }
        out_.clear();
        return !broken_;
    }

    // After an answer to a request whose body was left unread: no more
    // requests; the client's remaining bytes are read and dropped for a
    // short while, so closing does not reset the connection before the
    // client has read the answer.
    void finish_unread() {
        ::shutdown(sock_, SHUT_WR);
        const auto until = Clock::now() + std::min(limits_.request_time, std::chrono::milliseconds(1000));
        char sink[16384];
        while (wait(POLLIN, until)) {
            const ssize_t n = ::recv(sock_, sink, sizeof sink, 0);
            if (n <= 0 && !(n < 0 && errno == EINTR)) break;
        }
    }

    bool timed_out() const { return timed_out_; }
    bool keep_open = true;  // cleared by a refusal that leaves a body unread

    bool is_readable() const override { return pos_ < len_ || !broken_; }
    bool is_writable() const override { return !broken_; }

    ssize_t read(char* ptr, std::size_t size) override {
        if (!out_.empty() && !flush()) return -1;  // e.g. "100 Continue" before the body
        if (pos_ == len_) {
            if (!wait(POLLIN, deadline_)) {
                timed_out_ = timed_out_ || Clock::now() >= deadline_;
                return -1;
            }
            if (!fill()) return -1;
        }
        const std::size_t n = std::min(size, len_ - pos_);
        std::memcpy(ptr, in_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (broken_) return -1;
        out_.append(ptr, size);
        if (out_.size() >= kWriteChunk && !flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    bool begin_request() {
        deadline_ = Clock::now() + limits_.request_time;
        return true;
    }

    // Until the socket is ready for `events` (true), or the time is up, the
    // connection fails or the server stops (false).
    bool wait(short events, Clock::time_point until) {
        while (!broken_) {
            pollfd fds[2] = {{sock_, events, 0}, {stop_fd_, POLLIN, 0}};
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            const int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60'000)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || fds[1].revents) return fail();
            if (fds[0].revents) return true;  // readiness or an error the next call reports
        }
        return false;
    }

    bool fill() {
        ssize_t n;
        do n = ::recv(sock_, in_, sizeof in_, MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return fail();
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        return true;
    }

    bool fail() {
        broken_ = true;
        return false;
    }

    template <class Get>
    void address(Get get, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (get(sock_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    int sock_;
    int stop_fd_;
    const BridgeLimits& limits_;
    char in_[16384];
    std::size_t pos_ = 0, len_ = 0;
    std::string out_;
    Clock::time_point deadline_ = Clock::now();
    bool broken_ = false;
    bool timed_out_ = false;
};

// The connection the current thread serves: the handlers mark on it that a
// refused request's body was left unread.
thread_local Connection* current_connection = nullptr;

void leave_body_unread() {
    if (current_connection) current_connection->keep_open = false;
}

// One thread per open connection, started as connections come, so a slow or
// idle client never holds up another; past `max` connections wait in line.
// Threads end with their connection (or take the next waiting one).
class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(std::size_t max) : max_(std::max<std::size_t>(max, 1)) {}

    void enqueue(std::function<void()> fn) override {
        std::unique_lock lock(state_->mutex);
        if (state_->running < max_) {
            ++state_->running;
            try {
                std::thread(run, state_, fn).detach();
                return;
            } catch (const std::system_error&) {  // no thread to be had now
                --state_->running;
            }
        }
        if (state_->running > 0) {
            state_->waiting.push_back(std::move(fn));
            return;
        }
        lock.unlock();
        fn();  // nothing else is serving: serve it here
    }

    // Returns once every connection has been served.
    void shutdown() override {
        std::unique_lock lock(state_->mutex);
        state_->done.wait(lock, [&] { return state_->running == 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t running = 0;
        std::deque<std::function<void()>> waiting;
    };

    // The state is shared with the threads, which may still be unwinding
    // when shutdown() has returned and the queue is gone.
    static void run(std::shared_ptr<State> state, std::function<void()> fn) {
        for (;;) {
            fn();
            std::lock_guard lock(state->mutex);
            if (state->waiting.empty()) {
                --state->running;
                state->done.notify_all();
                return;
            }
            fn = std::move(state->waiting.front());
            state->waiting.pop_front();
        }
    }

    std::size_t max_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

// httplib's server with the connection loop above in place of its own.
class BridgeServer final : public httplib::Server {
public:
    explicit BridgeServer(const BridgeLimits& limits) : limits_(limits) {
        if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
        const std::size_t max = limits.max_connections;
        new_task_queue = [max] { return new ConnectionThreads(max); };
        set_payload_max_length(limits.max_body);
        set_keep_alive_max_count(kRequestsPerConnection);
        set_keep_alive_timeout(std::chrono::ceil<std::chrono::seconds>(limits.idle_time).count());
    }
    ~BridgeServer() override {
        for (int fd : stop_pipe_)
            if (fd >= 0) ::close(fd);
    }

    // httplib listens with a backlog of 5; many clients connecting at once
    // would otherwise wait for their connection attempts to be repeated.
    void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }

    // Also before listening has begun (httplib's stop() then does nothing,
    // and accept would wait for ever): the shut socket fails it at once.
    void shut() {
        if (stop_pipe_[1] >= 0) [[maybe_unused]] auto n = ::write(stop_pipe_[1], "x", 1);
        if (const socket_t sock = svr_sock_; sock != INVALID_SOCKET) ::shutdown(sock, SHUT_RDWR);
        stop();
    }

private:
    bool process_and_close_socket(socket_t sock) override {
        const int one = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection conn(sock, stop_pipe_[0], limits_);
        current_connection = &conn;
        bool ok = true;
        for (std::size_t served = 1; ok && conn.await_request(); ++served) {
            bool closed = false;
            ok = process_request(conn, served == kRequestsPerConnection, closed, nullptr);
            ok = conn.flush() && ok;
            if (!conn.keep_open) {
                conn.finish_unread();
                break;
            }
            if (closed || served == kRequestsPerConnection) break;
        }
        current_connection = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    BridgeLimits limits_;
    int stop_pipe_[2] = {-1, -1};
};

namespace {
}  // namespace

BrowserBridge::BrowserBridge(const AppContext& context, CommandHandler handler, std::string token,
                             BridgeLimits limits)
    : ctx_(context),
      handler_(std::move(handler)),
      token_(std::move(token)),
      builtins_(context, nullptr),
      limits_(limits),
      server_(std::make_unique<BridgeServer>(limits_)) {
    // Checked once here, so the stored bytes can go out later undecoded.
    for (const Asset& a : ctx_.assets->files) sound_.push_back(decompress(a).has_value());
    install_routes();
}

BrowserBridge::~BrowserBridge() = default;

int BrowserBridge::bind(int port) {
    if (port == 0) port_ = server_->bind_to_any_port("127.0.0.1");
    else port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    if (port_ > 0) server_->widen_backlog();
    return port_;
}

bool BrowserBridge::listen() { return server_->listen_after_bind(); }

void BrowserBridge::stop() { server_->shut(); }

std::string BrowserBridge::page_url() const { return fmt::format("http://127.0.0.1:{}/?token={}", port_, token_); }

bool BrowserBridge::host_allowed(const std::string& host) const {
    return host == fmt::format("127.0.0.1:{}", port_) || host == fmt::format("localhost:{}", port_);
}

bool BrowserBridge::origin_allowed(const std::string& origin) const {
    return origin == fmt::format("http://127.0.0.1:{}", port_) || origin == fmt::format("http://localhost:{}", port_);
}

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool is_chunked(const httplib::Request& req) {
    const std::string coding = req.get_header_value("Transfer-Encoding");
    return equals_ignoring_case(trim(coding), "chunked");
}

// The declared length: nullopt when absent, -1 when not a plain number or
// declared twice.
std::optional<long long> content_length(const httplib::Request& req) {
    const auto count = req.get_header_value_count("Content-Length");
    if (count == 0) return std::nullopt;
    const std::string value = req.get_header_value("Content-Length");
    const std::string_view text = trim(value);
    long long n = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (count > 1 || text.empty() || error != std::errc() || end != text.data() + text.size() || n < 0) return -1;
    return n;
}

// Whether a body follows the head (a request without length or chunking has
// none, whatever its method).
bool has_body(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") || content_length(req).value_or(0) != 0;
}

std::string status_text(int status) {
    switch (status) {
        case 400: return "Bad request";
        case 404: return "Not found";
        case 405: return "Method not allowed";
        case 408: return "Request timed out";
        case 413: return "Request body too large";
        case 414: return "Request address too long";
        case 415: return "Request body encoding not accepted";
        default: return status < 500 ? "Request refused" : "Unexpected failure";
    }
}

}  // namespace

std::optional<BrowserBridge::Refusal> BrowserBridge::refusal(const httplib::Request& req) const {
    const std::string command = invoked_command(req);
    // A foreign Host (a name rebound to this address) or a foreign Origin
    // (another site's page).
    const bool host_ok = host_allowed(req.get_header_value("Host"));
    const bool origin_ok = !req.has_header("Origin") || origin_allowed(req.get_header_value("Origin"));
    if (!host_ok || !origin_ok) return Refusal{403, command.empty() ? "Forbidden" : acl_refusal(command)};

    if (command.empty()) {
        if (req.method == "GET" || req.method == "HEAD") return std::nullopt;
        return Refusal{404, status_text(404)};
    }
    if (req.method != "POST") return Refusal{405, status_text(405)};
    const std::string auth = req.get_header_value("Authorization");
    constexpr std::string_view bearer = "Bearer ";
    if (!auth.starts_with(bearer) || !constant_time_equal(std::string_view(auth).substr(bearer.size()), token_))
        return Refusal{401, "Missing or wrong bridge token"};
    // Bodies are read as sent: a compressed one could inflate far past the
    // size limit.
    const std::string coding(trim(req.get_header_value("Content-Encoding")));
    if (!coding.empty() && !equals_ignoring_case(coding, "identity"))
        return Refusal{415, "Compressed request bodies are not accepted"};
    if (req.has_header("Transfer-Encoding") && !is_chunked(req)) return Refusal{415, status_text(415)};
    const auto length = content_length(req);
    if (length == -1 || (length && is_chunked(req))) return Refusal{400, status_text(400)};
    if (length && static_cast<unsigned long long>(*length) > limits_.max_body) return Refusal{413, status_text(413)};
    // httplib would hand a form upload's parts to a reader the bridge has not.
    if (req.get_header_value("Content-Type").starts_with("multipart/")) return Refusal{415, status_text(415)};
    return std::nullopt;
}

void BrowserBridge::invoke(const httplib::Request& req, httplib::Response& res, const std::string& body) {
    const std::string command = req.matches[1];
    Json value;  // an empty body: no arguments object
    if (!body.empty()) {
        ParsedJson parsed = parse_json_bounded(body);
        if (parsed.fault == ParsedJson::Fault::too_deep) {
            json_answer(res, 400, json_string(kTooDeep));
            return;
        }
        if (!parsed.ok()) {
            json_answer(res, 400, json_string(fmt::format("The body of {} is not JSON", command)));
            return;
        }
        value = std::move(parsed.value);
    }
    CallArgs args = call_args(std::move(value));
    if (req.has_header("X-Session-Token")) args.session = req.get_header_value("X-Session-Token");
    // App commands meet at the database lock, so a sign-in's bcrypt (run outside
    // that lock) does not hold up the other tills; the shell's built-ins go one
    // at a time, as in the window.
    std::unique_lock builtin_turn(builtins_calls_, std::defer_lock);
    if (is_builtin(command)) builtin_turn.lock();
    Reply reply = route_call(builtins_, handler_, command, args, CallSource{true, "main"});
    if (reply.ok) json_answer(res, 200, std::move(reply.text));
    else json_answer(res, 400, reply.rejection_json());
}

void BrowserBridge::install_routes() {
    // Every request is judged on its head before any body is read; a refused
    // one's body is never read, and its connection closes after the answer.
    auto refuse = [this](const httplib::Request& req, httplib::Response& res) {
        auto refused = refusal(req);
        if (!refused) return false;
        json_answer(res, refused->status, json_string(refused->text));
        if (has_body(req) || content_length(req) == -1) leave_body_unread();
        return true;
    };
    server_->set_pre_routing_handler([refuse](const httplib::Request& req, httplib::Response& res) {
        if (refuse(req, res)) return httplib::Server::HandlerResponse::Handled;
        // httplib does not read a GET's body; it must not be taken for the next request.
        if (req.method != "POST" && has_body(req)) leave_body_unread();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A client that waits for "100 Continue" learns of a refusal before sending.
    server_->set_expect_100_continue_handler([refuse](const httplib::Request& req, httplib::Response& res) {
        return refuse(req, res) ? res.status : 100;
    });
    // What httplib refuses itself (a malformed head, an unknown path) and
    // any exception escaping a handler: a JSON failure text, never its what().
    server_->set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
            // A head that did not arrive in time reads as malformed to httplib.
            if (res.status == 400 && current_connection && current_connection->timed_out()) res.status = 408;
            if (res.body.empty()) {
                // Where httplib gave up on the head, what follows is no request.
                leave_body_unread();
                json_answer(res, res.status, json_string(status_text(res.status)));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        leave_body_unread();  // it may have left a body half read
        json_answer(res, 500, json_string(status_text(500)));
    });

    server_->Post(R"(/invoke/(.+))", [this](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& read_body) {
        std::string body;
        if (has_body(req)) {
            bool too_large = false;
            const bool read = read_body([&](const char* data, std::size_t size) {
                if (size > limits_.max_body - body.size()) {
                    too_large = true;
                    return false;
                }
                body.append(data, size);
                return true;
            });
            if (!read) {
                leave_body_unread();
                const bool late = current_connection && current_connection->timed_out();
                const int status = too_large ? 413 : late ? 408 : 400;
                json_answer(res, status, json_string(status_text(status)));
                return;
            }
        }
        invoke(req, res, body);
    });

    // The files are stored Brotli-compressed: a client that takes Brotli gets
    // the stored bytes as they are, any other the decompressed bytes. Both go
    // out through a provider of known length, which httplib sends unchanged
    // (it would otherwise compress every text body again on each request).
    auto serve_asset = [this](const httplib::Request& req, httplib::Response& res) {
        const Asset* asset = find_asset(*ctx_.assets, req.path);
        if (!asset || !sound_[asset - ctx_.assets->files.data()]) {
            res.status = 500;
            res.set_content("The compiled-in files are damaged", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Vary", "Accept-Encoding");
        const std::string type(media_type(asset->key));
        if (accepts_brotli(req.get_header_value("Accept-Encoding"))) {
            res.set_header("Content-Encoding", "br");
            send_unchanged(res, type, {reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size()});
        } else {
            auto text = std::make_shared<const std::string>(decompress(*asset).value());
            send_unchanged(res, type, *text, text);
        }
    };
    server_->Get(R"(/.*)", serve_asset);
}

int run_browser_bridge(const AppContext& context, const std::function<void()>& setup_hook,
                       const CommandHandler& handler, int port) {
    setup_hook();
    BrowserBridge bridge(context, handler, random_token());
    if (bridge.bind(port) < 0) {
        std::fprintf(stderr, "failed to start the browser bridge: cannot listen on 127.0.0.1:%d\n", port);
        return 101;
    }
    std::printf("%s\n", bridge.page_url().c_str());
    std::fflush(stdout);
    return bridge.listen() ? 0 : 101;
}

}  // namespace corvello::shell
