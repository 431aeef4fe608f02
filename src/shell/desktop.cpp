// The native window: GTK 3 with a WebKitGTK web view showing the compiled-in
// page from the corvello:// scheme, and the page's command bridge as a script
// message handler with reply. The page's print windows and downloads are
// handled in print_windows.cpp and downloads.cpp.
#include "shell/application_id.hpp"
#include "shell/command_lanes.hpp"
#include "shell/downloads.hpp"
#include "shell/print_windows.hpp"
#include "shell/running_window.hpp"
#include "shell/shell.hpp"
#include "shell/web_policy.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace corvello::shell {

namespace {

constexpr const char* kScheme = "corvello";
// Page scripts reach the bridge under this name as window.webkit.messageHandlers.corvello, and the
// signal connected in create_window carries it too; a new name has to go into all of these places.
constexpr const char* kHandler = "corvello";

// The URL opener's page script: a link that would open a new window with a
// web, mail or telephone address goes to the opener instead of the web view.
constexpr const char* kOpenerScript = R"js((() => {
  const opens = /^(https?:|mailto:|tel:)/i;
  document.addEventListener('click', (event) => {
    if (event.defaultPrevented || (event.button !== 0 && event.button !== 1)) return;
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (!link) return;
    const newWindow = link.target === '_blank' || event.ctrlKey || event.shiftKey || event.button === 1;
    if (!newWindow || !opens.test(link.href)) return;
    event.preventDefault();
    const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvello;
    if (bridge) Promise.resolve(bridge.postMessage(JSON.stringify({
      cmd: 'plugin:opener|open_url', args: { url: link.href } }))).catch(() => {});
  }, true);
})();)js";

// The smoke test's probe (CORVELLO_SELF_TEST=1): waits until the page has
// rendered, makes a few calls through the bridge, prints the way the label
// print does, and answers what came back. The downloads come after it.
constexpr const char* kSelfTestScript = R"js(
const bridge = window.webkit.messageHandlers.corvello;
const call = async (cmd, args) => JSON.parse(await bridge.postMessage(JSON.stringify({ cmd, args })));
const root = () => document.getElementById('root');
// Rendered by the app: index.html's static first frame does not count.
const rendered = () => !!(root() && root().childElementCount > 0 && !document.getElementById('first-paint'));
const until = async (done, ms) => {
  const deadline = Date.now() + ms;
  while (!done() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 25));
  return !!done();
};
await until(rendered, 30000);
// A new-window link to a web address goes to the opener, not the web view.
const link = document.createElement('a');
link.href = 'https://example.com/';
link.target = '_blank';
document.body.append(link);
const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
link.dispatchEvent(click);
link.remove();
const blankLinkTaken = click.defaultPrevented;

// A print window: blank, 600 x 400, a whole page written into it, printed
// after a short delay and closed. Neither the frame's address nor the
// script may run there.
const printWindow = async () => {
  const win = window.open('', '_blank', 'width=600,height=400');
  if (!win) return { opened: false };
  win.document.open();
  win.document.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>Labels</title>' +
    '<style>.label { width: 50mm; height: 25mm; }</style></head><body><div class="labels">' +
    '<div class="label">Tea &amp; biscuits</div>'.repeat(3) + '</div>' +
    '<iframe src="https://example.com/framed"></iframe>' +
    '<script>window.ran = true; window.webkit.messageHandlers.corvello.postMessage("{}");</script></body></html>');
  win.document.close();
  const written = {
    title: win.document.title,
    labels: win.document.querySelectorAll('.label').length,
    scriptRan: win.ran === true,
  };
  await new Promise((resolve) => setTimeout(() => {
    win.focus();
    win.print();
    win.close();
    resolve();
  }, 300));
  return { opened: true, ...written, closed: await until(() => win.closed, 10000) };
};
const printed = await printWindow();
const refusedWindows = {};
for (const url of ['https://example.com/', 'mailto:shop@example.com', 'tel:+919876543210', 'file:///etc/hostname',
                   'corvello://localhost/index.html'])
  refusedWindows[url] = window.open(url, '_blank', 'width=300,height=200') === null;

return JSON.stringify({
  origin: location.origin,
  blankLinkTaken,
  locationAfterLink: location.origin,
  title: document.title,
  rendered: rendered(),
  set: await call('settings_set', { key: 'smoke_marker', value: 'from the window' }),
  get: await call('settings_get', { key: 'currency_symbol' }),
  // Calls made together run side by side; each still gets its own answer.
  together: await Promise.all(['currency_symbol', 'no_such_key', 'smoke_marker', 'gst_enabled']
    .flatMap((key) => [key, key, key]).map((key) => call('settings_get', { key }))),
  bytes: await call('settings_get', [1, 2]),
  missing: await call('no_such_command', {}),
  windowTitle: await call('plugin:window|title', {}),
  innerSize: await call('plugin:window|inner_size', {}),
  version: await call('plugin:app|version', {}),
  refused: await call('plugin:window|set_title', { title: 'x' }),
  openUrl: await call('plugin:opener|open_url', { url: 'https://example.com/' }),
  printed,
  refusedWindows,
});
)js";

// The self-test's downloads, made as the CSV export makes them: a link with
// a download name to an object address (released at once) or to `href`.
constexpr const char* kSaveScript = R"js(
const url = href === '' ? URL.createObjectURL(new Blob([text], { type: 'text/csv' })) : href;
const a = document.createElement('a');
a.href = url;
a.download = name;
document.body.appendChild(a);
a.click();
a.remove();
if (href === '') URL.revokeObjectURL(url);
return true;
)js";

// The three texts reach kSaveScript as its variables href, text and name. None may be null, since
// run_download_step stores them as strings.
struct DownloadStep {
    const char* href;  // empty: an object address holding `text`
    const char* text;
    const char* name;
};

// One at a time: a second click before the first has turned into a download
// would cancel the first.
constexpr DownloadStep kDownloadSteps[] = {
    {"", "Date,Product,Qty\n\"2024-04-01\",\"Tea \"\"Gold\"\" \u20b9\",\"3\"\n\"2024-04-02\",\"Sugar, fine\",\"-1.5\"",
     "smoke-export.csv"},
    {"", "kept inside", "../../escape.csv"},
    {"data:text/csv;charset=utf-8,a%2Cb%0A1%2C2", "", "data-export.csv"},
    {"corvello://localhost/index.html", "", "page.html"},  // not text the page built: refused
};

// The start-up benchmark's probe (CORVELLO_REPORT_FIRST_FRAME=1): answers
// once the page has drawn its first frame with content in #root (index.html's
// static first frame counts: it is what the window shows), with the
// page's clock and when its navigation started (ms since the epoch).
constexpr const char* kFirstFrameScript = R"js(
const root = () => document.getElementById('root');
while (!(root() && root().childElementCount > 0))
  await new Promise((resolve) => requestAnimationFrame(resolve));
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
return `${performance.now()} ${performance.timeOrigin}`;
)js";

// Ends the whole process with code 101, also from inside a callback, so callers need no path for
// going on after it.
[[noreturn]] void setup_failed(const std::string& why) {
    std::fprintf(stderr, "error while running the application: failed to set up the application: %s\n",
                 why.c_str());
    std::exit(101);
}

Json size_json(int width, int height) { return Json{{"width", width}, {"height", height}}; }
Json position_json(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// GDK measures in logical pixels, the answer is in device pixels: a 1920 x 1080 monitor at scale 2
// is reported as 3840 x 2160. No monitor gives null.
Json monitor_json(GdkMonitor* m) {
    if (!m) return nullptr;
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    const int s = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    return Json{{"name", model ? Json(model) : Json(nullptr)},
                {"position", position_json(g.x * s, g.y * s)},
                {"size", size_json(g.width * s, g.height * s)},
                {"workArea", {{"position", position_json(w.x * s, w.y * s)}, {"size", size_json(w.width * s, w.height * s)}}},
                {"scaleFactor", s}};
}

// An app command answered later, from the window's thread.
struct PendingReply {
    // Holds a counted reference to both the reply and the context, taken in on_message and given
    // back in deliver_reply. The worker in between fills in the answer and touches neither of
    // them.
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    Reply answer;
};

// Leaves the caller's references alone and frees just the value made here. Must run on the
// window's thread, as it works in the page's script context.
void return_reply(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer) {
    const std::string envelope = reply_envelope(answer);
    JSCValue* result = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
}

// Runs once on the window's thread, queued by a worker after the answer was written. It takes over
// the PendingReply, and G_SOURCE_REMOVE keeps the loop from calling it again with freed memory.
gboolean deliver_reply(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    return_reply(pending->reply, pending->context, pending->answer);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
    return G_SOURCE_REMOVE;
}

// The window, its web view and the page's bridge to the commands. A page message arrives in
// on_message; built-in commands are answered there on the window's thread, through Builtins and
// back into call() for window and webview, while app commands go to the lanes and come back
// through deliver_reply. create_window has to come before run() and window(). The GTK and WebKit
// callbacks get this object as a plain pointer, so it must outlive them.
class Desktop final : public WindowPort {
public:
    Desktop(const AppContext& ctx, CommandHandler handler)
        : ctx_(ctx), handler_(std::move(handler)), builtins_(ctx, this) {}

    void create_window(const WindowConfig& config);
    int run();
    GtkWindow* window() const { return window_; }

    std::optional<Reply> call(std::string_view group, std::string_view command, const Json& args) override;

private:
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer);
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void on_probe_done(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean on_self_test_timeout(gpointer self);
    static void on_download_step_done(GObject* view, GAsyncResult* result, gpointer self);

    bool from_app_page() const;
    void note(Json event);
    void advance_self_test();
    void run_download_step();
    void finish_self_test(bool settled);
    std::optional<Reply> window_call(std::string_view command, const Json& args);
    std::optional<Reply> webview_call(std::string_view command, const Json& args);
    void run_probe(const char* script);

    const AppContext& ctx_;
    CommandHandler handler_;
    Builtins builtins_;
    // The work sent here uses handler_ and this object from worker threads; the other members
    // belong to the window's thread.
    CommandLanes commands_;
    std::string label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<PrintWindows> print_windows_;
    std::unique_ptr<Downloads> downloads_;
    // The last state GDK reported. window_call reads the minimized, fullscreen and always-on-top
    // answers from it.
    GdkWindowState state_ = GdkWindowState(0);
    // Set at the first commit of an app page and never cleared. It starts the probe once, and
    // tells a failed start from a later loss of the web process.
    bool page_loaded_ = false;
    bool self_test_ = false;
    bool report_first_frame_ = false;
    std::optional<Json> probe_answer_;  // the self-test's, while it waits for the shell to settle
    Json shell_events_ = Json::array();  // what the print windows and downloads did, in the self-test
    // Steps started and downloads ended; the next step starts when the two are equal.
    std::size_t download_steps_run_ = 0;
    std::size_t downloads_ended_ = 0;
    int exit_code_ = 0;
};

// Serves one compiled-in file for the page's own scheme. The request always gets either an error
// or a response with status 200.
void Desktop::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* d = static_cast<Desktop*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const Asset* asset = find_asset(*d->ctx_.assets, path ? path : "");
    std::optional<std::string> body = asset ? decompress(*asset) : std::nullopt;
    // Empty both when no file was found and when its bytes do not decompress; the page gets the
    // same error for either.
    if (!body) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "The compiled-in files are damaged");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The bytes are handed over without a copy: the string lives on the heap, and the GBytes
    // deletes it when its last user is done. A local string would be gone before WebKit has read
    // the stream.
    auto* text = new std::string(std::move(*body));
    GBytes* bytes = g_bytes_new_with_free_func(text->data(), text->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, text);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(text->size()));
    const std::string type(media_type(asset->key));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    // Each object holds what it needs of the others, so our own references can go now; the text
    // stays alive through the stream.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Asks the view for its address at the moment of the call. A view that has no address yet does not
// count as an app page.
bool Desktop::from_app_page() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri && is_app_page(uri);
}

// Takes one message from the page. Each path returns TRUE, which tells WebKit that the reply is
// dealt with, now or later. Three cases are answered at once: a message that is no call, one
// nested too deeply, and one for the window's thread.
gboolean Desktop::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self) {
    auto* d = static_cast<Desktop*>(self);
    JSCContext* context = jsc_value_get_context(value);
    std::optional<Message> message;
    // Anything but a string leaves the message empty and is rejected just below.
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        message = parse_message(text);
        g_free(text);
    }
    if (!message) {
        return_reply(reply, context, Reply::reject("The message is not a command call"));
        return TRUE;
    }
    if (message->too_deep) {
        return_reply(reply, context, Reply::reject(kTooDeep));
        return TRUE;
    }
    // Taken here because the view may be asked for its address on this thread alone; the worker
    // gets just the command and its arguments.
    const CallSource source{d->from_app_page(), d->label_};
    // The shell's own commands touch the window, which only its thread may.
    if (!source.app_page || is_builtin(message->cmd)) {
        return_reply(reply, context, route_call(d->builtins_, d->handler_, message->cmd, message->args, source));
        return TRUE;
    }
    // This function returns before the worker is done, so the reply and the context need
    // references of their own; without them WebKit could free both before the answer is there.
    auto* pending = new PendingReply{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), {}};
    const std::string cmd = message->cmd;
    // The command name is copied and the arguments are moved into the work, since the message ends
    // with this function. The worker must not touch GTK or WebKit; it leaves the answer to an idle
    // callback in the main loop.
    d->commands_.submit(cmd, [d, pending, cmd, args = std::move(message->args)] {
        pending->answer = d->handler_(cmd, args);
        // At the default priority: a reply is not left waiting behind the window's drawing.
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver_reply, pending, nullptr);
    });
    return TRUE;
}

// Called when a script uses window.open. A null result opens nothing, and the script gets null
// back, which the self-test counts as a refused window.
GtkWidget* Desktop::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    return static_cast<Desktop*>(self)->print_windows_->create(action);
}

gboolean Desktop::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // A link that asks for a new window opens nothing; the print windows
    // come from window.open, through "create".
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // FALSE leaves every other decision, such as ordinary navigation, to WebKit's default.
    return FALSE;
}

void Desktop::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* d = static_cast<Desktop*>(self);
    // Runs its body once, at the first commit of an app page. Later loads, such as the reload
    // after a lost web process, start no second probe.
    if (event != WEBKIT_LOAD_COMMITTED || d->page_loaded_ || !d->from_app_page()) return;
    d->page_loaded_ = true;
    // Neither probe waits for the load event: the web-font stylesheet may be
    // slow to fail without network, and the page does not wait for it either.
    if (d->self_test_) d->run_probe(kSelfTestScript);
    else if (d->report_first_frame_) d->run_probe(kFirstFrameScript);
}

void Desktop::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    auto* d = static_cast<Desktop*>(self);
    // Before the first page there is nothing to go back to, and a reload could fail again and
    // again, so the start is given up.
    if (!d->page_loaded_)
        setup_failed(reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web view's process crashed"
                                                          : "the web view's process ended");
    // Later on, show the page again rather than leave a blank window.
    webkit_web_view_reload(d->view_);
}

gboolean Desktop::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<Desktop*>(self)->state_ = event->new_window_state;
    // FALSE lets GTK's own handling of the event go on.
    return FALSE;
}

// The script is the body of an async function, so it may use await and return; WebKit calls
// on_probe_done when its promise settles. The -1 means the text ends at its null byte.
void Desktop::run_probe(const char* script) {
    webkit_web_view_call_async_javascript_function(view_, script, -1, nullptr, nullptr, nullptr, nullptr,
                                                   on_probe_done, this);
}

// Takes the result of either probe. A script that threw has no value: the error is printed, the
// exit code becomes 1 and the loop ends.
void Desktop::on_probe_done(GObject* view, GAsyncResult* result, gpointer self) {
    auto* d = static_cast<Desktop*>(self);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        std::fprintf(stderr, "probe failed: %s\n", error ? error->message : "no result");
        if (error) g_error_free(error);
        d->exit_code_ = 1;
        gtk_main_quit();
        return;
    }
    char* text = jsc_value_to_string(value);
    if (d->self_test_) {
        // Parsed without exceptions, since none may travel through the C code that calls this
        // function.
        d->probe_answer_ = Json::parse(text, nullptr, false);
        // Counts 30 seconds from the probe's answer, not from the start. The timer is not
        // cancelled when the test ends earlier; finish_self_test then finds no answer and does
        // nothing.
        g_timeout_add_seconds(30, on_self_test_timeout, d);
        d->advance_self_test();
    } else {
        std::printf("first-frame %s\n", text);  // keep running until ended
        std::fflush(stdout);
    }
    g_free(text);
    g_object_unref(value);
}

// Receives what the print windows and downloads report. Outside the self-test it drops the event;
// in the self-test each event may be the one that lets the next step or the final report go ahead.
void Desktop::note(Json event) {
    if (!self_test_) return;
    const std::string kind = event.value("event", "");
    // These four kinds mean that a download is over, however it went. Other events, such as
    // step-failed, are recorded but do not count, so a step that yields no download holds the test
    // until its timeout.
    if (kind == "download-saved" || kind == "download-failed" || kind == "download-cancelled" ||
        kind == "download-refused")
        ++downloads_ended_;
    shell_events_.push_back(std::move(event));
    advance_self_test();
}

// After the probe: the downloads one by one, then the report once the print
// windows have closed.
void Desktop::advance_self_test() {
    // Events may come while the probe is still running, for instance from its print window. They
    // are kept, and the downloads wait for the probe's answer.
    if (!probe_answer_) return;
    constexpr std::size_t steps = std::size(kDownloadSteps);
    if (download_steps_run_ < steps) {
        // Equal counts mean no download is under way. With two started and one ended nothing
        // happens; when the second ends, 2 equals 2 and the third starts.
        if (downloads_ended_ == download_steps_run_) run_download_step();
        return;
    }
    // After the fourth step was started, the report waits until all four downloads have ended, no
    // print window is open and no download is active.
    if (downloads_ended_ < steps || print_windows_->open_count() > 0 || downloads_->active() > 0) return;
    finish_self_test(true);
}

void Desktop::run_download_step() {
    // Counted before the script starts, so an event of this download finds the count already
    // raised.
    const DownloadStep& step = kDownloadSteps[download_steps_run_++];
    GVariantDict args;
    g_variant_dict_init(&args, nullptr);
    g_variant_dict_insert(&args, "href", "s", step.href);
    g_variant_dict_insert(&args, "text", "s", step.text);
    g_variant_dict_insert(&args, "name", "s", step.name);
    // g_variant_dict_end gives a floating reference. Sinking it makes it ours, which the unref at
    // the end gives back whatever WebKit did with its own.
    GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&args));
    webkit_web_view_call_async_javascript_function(view_, kSaveScript, -1, arguments, nullptr, nullptr, nullptr,
                                                   on_download_step_done, this);
    g_variant_unref(arguments);
}

// Tells only whether the script ran; how the download itself went arrives through note(). The
// value is of no interest and is just released.
void Desktop::on_download_step_done(GObject* view, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    if (!error) return;
    // The message is copied into the event before the error is freed.
    static_cast<Desktop*>(self)->note(Json{{"event", "step-failed"}, {"error", error->message}});
    g_error_free(error);
}

gboolean Desktop::on_self_test_timeout(gpointer self) {
    static_cast<Desktop*>(self)->finish_self_test(false);
    return G_SOURCE_REMOVE;
}

// Prints the report and ends the loop. Clearing probe_answer_ makes it run once, whether the
// settled test or the timer gets here first.
void Desktop::finish_self_test(bool settled) {
    if (!probe_answer_) return;
    // Keys can be added only to an object, so an answer of another kind is wrapped under "probe"
    // first.
    Json out = probe_answer_->is_object() ? *probe_answer_ : Json{{"probe", *probe_answer_}};
    out["shell"] = shell_events_;
    out["shellSettled"] = settled;
    probe_answer_.reset();
    // With the replace handler, text that is not valid UTF-8 is printed with replacement
    // characters instead of throwing. The output is one line of JSON.
    std::printf("%s\n", out.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    std::fflush(stdout);
    if (!settled) exit_code_ = 1;
    gtk_main_quit();
}

// The way back from Builtins for the window and webview groups, after the grant check. A nullopt
// becomes the rejection that the command is not available in this shell.
std::optional<Reply> Desktop::call(std::string_view group, std::string_view command, const Json& args) {
    if (group == "window") return window_call(command, args);
    if (group == "webview") return webview_call(command, args);
    return std::nullopt;
}

// Answers from the live GTK state, so it must run on the window's thread. GTK counts in logical
// pixels; sizes and positions are multiplied by the scale, so an 800 x 600 window at scale 2 is
// answered as 1600 x 1200.
std::optional<Reply> Desktop::window_call(std::string_view c, const Json& args) {
    auto json = [](const Json& v) { return Reply::resolve(v.dump()); };
    GtkWidget* w = GTK_WIDGET(window_);
    // Null until the window is realized, so each use below checks it first.
    GdkWindow* gdk = gtk_widget_get_window(w);
    const int scale = gtk_widget_get_scale_factor(w);
    GdkDisplay* display = gtk_widget_get_display(w);

    if (c == "title") return json(gtk_window_get_title(window_) ? gtk_window_get_title(window_) : "");
    if (c == "get_all_windows") return json(Json::array({label_}));
    if (c == "scale_factor") return json(scale);
    if (c == "is_maximized") return json(bool(gtk_window_is_maximized(window_)));
    if (c == "is_minimized") return json(bool(state_ & GDK_WINDOW_STATE_ICONIFIED));
    if (c == "is_fullscreen") return json(bool(state_ & GDK_WINDOW_STATE_FULLSCREEN));
    if (c == "is_always_on_top") return json(bool(state_ & GDK_WINDOW_STATE_ABOVE));
    if (c == "is_focused") return json(bool(gtk_window_is_active(window_)));
    if (c == "is_visible") return json(bool(gtk_widget_get_visible(w)));
    if (c == "is_decorated") return json(bool(gtk_window_get_decorated(window_)));
    // GTK has one switch for both, so a window of fixed size is also reported as not maximizable.
    if (c == "is_resizable" || c == "is_maximizable") return json(bool(gtk_window_get_resizable(window_)));
    if (c == "is_minimizable") return json(true);
    if (c == "is_closable") return json(bool(gtk_window_get_deletable(window_)));
    if (c == "is_enabled") return json(bool(gtk_widget_get_sensitive(w)));
    if (c == "inner_size") {
        return json(size_json(gtk_widget_get_allocated_width(w) * scale, gtk_widget_get_allocated_height(w) * scale));
    }
    if (c == "outer_size") {
        // Starts with the inner size, which stands when there is no GDK window; otherwise the
        // extents with the window manager's frame replace it.
        GdkRectangle frame{0, 0, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
        if (gdk) gdk_window_get_frame_extents(gdk, &frame);
        return json(size_json(frame.width * scale, frame.height * scale));
    }
    if (c == "inner_position") {
        int x = 0, y = 0;
        // The origin is the window's place on the screen, without the frame that outer_position
        // includes.
        if (gdk) gdk_window_get_origin(gdk, &x, &y);
        return json(position_json(x * scale, y * scale));
    }
    if (c == "outer_position") {
        GdkRectangle frame{0, 0, 0, 0};
        if (gdk) gdk_window_get_frame_extents(gdk, &frame);
        return json(position_json(frame.x * scale, frame.y * scale));
    }
    if (c == "theme") {
        gboolean dark = FALSE;
        gchar* name = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &name,
                     nullptr);
        // Dark when the setting asks for it or the theme's name ends in -dark, as in Adwaita-dark.
        // The name is a copy that belongs to us, and may be null.
        const bool is_dark = dark || (name && g_str_has_suffix(name, "-dark"));
        g_free(name);
        return json(is_dark ? "dark" : "light");
    }
    if (c == "current_monitor") {
        return json(monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr));
    }
    if (c == "primary_monitor") return json(monitor_json(gdk_display_get_primary_monitor(display)));
    if (c == "available_monitors") {
        Json list = Json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        return json(list);
    }
    if (c == "monitor_from_point") {
        // The order matters: args is const, and reading a key that is not there is undefined, so
        // contains() has to come before each args["x"] or args["y"].
        if (!args.is_object() || !args.contains("x") || !args.contains("y") || !args["x"].is_number() ||
            !args["y"].is_number())
            return Reply::reject("monitor_from_point needs the numbers x and y");
        // Fractions are cut toward zero: 10.9 becomes 10.
        const int x = static_cast<int>(args["x"].get<double>()), y = static_cast<int>(args["y"].get<double>());
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* m = gdk_display_get_monitor(display, i);
            GdkRectangle g;
            gdk_monitor_get_geometry(m, &g);
            const int s = gdk_monitor_get_scale_factor(m);
            // The point is in device pixels, so the monitor's edges are scaled too. The right and
            // bottom edges are outside: with two monitors of width 1920 side by side at scale 1, x
            // = 1919 is on the first and x = 1920 on the second.
            if (x >= g.x * s && x < (g.x + g.width) * s && y >= g.y * s && y < (g.y + g.height) * s)
                return json(monitor_json(m));
        }
        // A point outside every monitor is answered with null, not with a rejection.
        return json(nullptr);
    }
    if (c == "cursor_position") {
        GdkSeat* seat = gdk_display_get_default_seat(display);
        // A display may have no seat, and a seat no pointer; both end in the same rejection.
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return Reply::reject("There is no pointer");
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return json(position_json(x * scale, y * scale));
    }
    if (c == "internal_toggle_maximize") {
        // A window of fixed size is left as it is, and the call still succeeds with null.
        if (gtk_window_get_resizable(window_)) {
            if (gtk_window_is_maximized(window_)) gtk_window_unmaximize(window_);
            else gtk_window_maximize(window_);
        }
        return json(nullptr);
    }
    return std::nullopt;  // activity_name, scene_identifier: mobile systems only
}

std::optional<Reply> Desktop::webview_call(std::string_view c, const Json&) {
    auto json = [](const Json& v) { return Reply::resolve(v.dump()); };
    GtkWidget* v = GTK_WIDGET(view_);
    const int scale = gtk_widget_get_scale_factor(v);
    // There is one web view, and it goes by the same label as its window.
    if (c == "get_all_webviews") return json(Json::array({Json{{"label", label_}, {"windowLabel", label_}}}));
    if (c == "webview_size") {
        return json(size_json(gtk_widget_get_allocated_width(v) * scale, gtk_widget_get_allocated_height(v) * scale));
    }
    if (c == "webview_position") {
        GtkAllocation a;
        // The place of the view inside the window, not on the screen.
        gtk_widget_get_allocation(v, &a);
        return json(position_json(a.x * scale, a.y * scale));
    }
    if (c == "internal_toggle_devtools") return Reply::reject("The developer tools are not part of this build");
    return std::nullopt;
}

// Builds everything in an order that matters: the scheme and the message handler before the view,
// the view's signals and the print and download helpers before the address is loaded. The load
// only starts here; its events come when the main loop runs.
void Desktop::create_window(const WindowConfig& config) {
    label_ = config.label;
    // Being set is enough for these two variables; even an empty value turns the mode on.
    self_test_ = std::getenv("CORVELLO_SELF_TEST") != nullptr;
    report_first_frame_ = std::getenv("CORVELLO_REPORT_FIRST_FRAME") != nullptr;

    WebKitWebContext* web = webkit_web_context_get_default();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
    // Secure (a secure context for the page) and CORS-enabled (module scripts);
    // never "local", which keeps module scripts from loading.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    // Has to be known before the first load, or WebKit could not fetch the page at all.
    webkit_web_context_register_uri_scheme(web, kScheme, on_scheme_request, this, nullptr);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before the handler is registered, so no message can arrive while nobody listens.
    // The part after the colons must be the name in kHandler.
    g_signal_connect(content, "script-message-with-reply-received::corvello", G_CALLBACK(on_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler, nullptr))
        setup_failed("the command bridge could not be registered");
    // Put into every frame at document start, so its click listener is in place before the page's
    // own scripts run.
    WebKitUserScript* opener = webkit_user_script_new(kOpenerScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, opener);
    webkit_user_script_unref(opener);

    // The context and the content manager can be given only at construction, hence g_object_new.
    // The view keeps its own reference to the manager, so ours is dropped next.
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager", content, nullptr));
    g_object_unref(content);
    if (!view_) setup_failed("the web view could not be created");
    // Drawn without GPU compositing. Measured under Xvfb with no GPU
    // (bench/README.md): compositing cost about 115 MiB more over all
    // processes, 1.4 times a bare WebKit window, and painted a scan no
    // sooner (50 / 176 ms median / p95 against 44 / 60 ms). Without it every
    // change is painted on the CPU, so the cost follows the area the page
    // repaints, and the billing screen is built to repaint little. It also
    // keeps the window clear of GPU drivers that draw composited pages blank.
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // WebKit's pop-up blocker lets a script open a window only shortly after
    // a click, so a print that follows a slow step would open nothing.
    // "create" already lets nothing open but the page's blank print windows.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    // The pixbuf does not copy the pixels and is given no function to free them; that works
    // because they are constants of the program. A row is 32 x 4 = 128 bytes.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(ctx_.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, Icon::kSize,
                                               Icon::kSize, Icon::kSize * 4, nullptr, nullptr);
    gtk_window_set_icon(window_, icon);
    g_object_unref(icon);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    // Closing the window ends the loop, after which run() waits for the commands still at work.
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    if (config.maximized) gtk_window_maximize(window_);

    // Both helpers report through note(), which ignores the events unless the self-test is on.
    auto noted = [this](Json event) { note(std::move(event)); };
    // Must exist before the page can call window.open, as on_create uses it without a check.
    print_windows_ = std::make_unique<PrintWindows>(window_, view_, config.title, self_test_, noted);
    const char* download_folder = std::getenv("CORVELLO_SAVE_DOWNLOADS_TO");
    // Unlike the two mode variables, an empty folder name counts as not set.
    downloads_ = std::make_unique<Downloads>(
        web, view_, window_,
        download_folder && *download_folder ? std::optional<std::string>(download_folder) : std::nullopt, noted);

    const std::string url = fmt::format("{}/{}", kAppOrigin, config.url);
    webkit_web_view_load_uri(view_, url.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    // Key presses go to the page from the start, without a click into it first.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

int Desktop::run() {
    gtk_main();
    // The window is gone, but commands already submitted run to their end. Their replies are
    // queued for a loop that no longer runs, so the page does not get them.
    commands_.wait_idle();
    return exit_code_;
}

}  // namespace

// Blocks until the window closes and returns the exit code. The context and the handler must stay
// valid that long; the context is kept by reference, the handler is copied.
int run_desktop(const AppContext& context, const std::filesystem::path& data_folder,
                const std::function<void()>& setup_hook, const CommandHandler& handler) {
    g_set_application_name(context.config.identity.product_name.c_str());
    // Classic scroll bars unless the user asks otherwise: WebKit's overlay
    // scroll bars repaint themselves every frame while the pointer is away
    // from them, which keeps the CPU busy and adds to every frame's damage.
    g_setenv("GTK_OVERLAY_SCROLLING", "0", FALSE);
    // GTK has to be up before any widget is made; without a display the process ends here with a
    // message.
    if (!gtk_init_check(nullptr, nullptr)) setup_failed("cannot open the display");
    // Checked before front() below, which must not be called on an empty list. Only the first
    // window of the configuration is opened.
    if (context.config.windows.empty()) setup_failed("the configuration has no window");
    // Never deleted: signal handlers and the scheme callback keep the plain pointer, and WebKit's
    // shared context lives on after the loop.
    static Desktop* desktop = nullptr;  // lives until the process ends
    desktop = new Desktop(context, handler);
    desktop->create_window(context.config.windows.front());
    // Needs the finished window, so it comes after create_window.
    answer_later_starts(application_id(context.config.identity.identifier, data_folder), desktop->window());
    // The window exists; the hook runs to its end before the loop delivers
    // anything, so no command can arrive before the database is open.
    setup_hook();
    return desktop->run();
}

}  // namespace corvello::shell
