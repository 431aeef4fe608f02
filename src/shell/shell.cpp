/*
 * Collects the start-up choices in Builder, whose run passes them to the browser bridge or the
 * native window. The application context is built separately, on a thread that hands its result
 * back through a ContextJob.
 */
#include "shell/shell.hpp"

#include "shell/browser_bridge.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace corvello::shell {

Builder& Builder::plugin(Plugin p) {
    plugin_groups_.insert(p == Plugin::Opener ? "opener" : "updater");
    return *this;
}

Builder& Builder::setup(std::function<void()> hook) {
    setup_ = std::move(hook);
    return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

int Builder::run(AppContext context, const RunOptions& options) const {
    // Replaces whatever plugin set the context arrived with.
    context.plugins = plugin_groups_;
    // Calling an empty std::function would throw, so without a handler each command is rejected as
    // not found. Both wrappers capture this, so the builder must outlive their use.
    CommandHandler handler = [this](std::string_view command, const CallArgs& args) {
        return handler_ ? handler_(command, args) : Reply::reject(not_found_text(command));
    };
    auto hook = [this] {
        if (setup_) setup_();
    };
    if (options.serve) return run_browser_bridge(context, hook, handler, options.port);
    return run_desktop(context, options.data_folder, hook, handler);
}

namespace {

struct ContextJob {
    std::optional<AppContext> context;
    std::string error;
};

// An exception leaving a thread function would terminate the process, so failures travel back as
// text in the job.
void* build_context_job(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    try {
        job->context = build_app_context();
    } catch (const std::exception& e) {
        job->error = e.what();
    } catch (...) {
        job->error = "unknown failure";
    }
    return nullptr;
}

}  // namespace

AppContext build_context_on_startup_thread() {
    constexpr std::size_t kStack = 8 * 1024 * 1024;
    ContextJob job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, kStack);
    pthread_t thread;
    // pthread calls return their error code instead of setting errno, so rc carries the first
    // failure to strerror.
    if (rc == 0) rc = pthread_create(&thread, &attr, build_context_job, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
        std::exit(101);
    }
    // The job lives on this stack, so the thread must have ended before it is read or goes away.
    pthread_join(thread, nullptr);
    if (!job.context) {
        std::fprintf(stderr, "the generated application context failed during creation: %s\n", job.error.c_str());
        std::exit(101);
    }
    return std::move(*job.context);
}

}  // namespace corvello::shell
