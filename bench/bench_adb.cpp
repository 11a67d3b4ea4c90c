// What one ADB run costs the program beyond the client's own run time, and what start-up
// costs. Figures only; nothing here passes or fails.
#include "adb_bridge.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <string>

extern char** environ;

namespace {

// Needs a live QCoreApplication, because the folder comes from applicationDirPath(); main
// constructs one before any benchmark runs.
std::string beside_benchmark(const char* name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name).toStdString();
}

// status holds the raw wait status that waitpid fills in, not a plain exit code. It stays -1 when
// no child was started.
struct Spawned {
    std::string out;
    std::string err;
    int status = -1;
};

// The raw baseline: posix_spawn with both streams piped, read to the end, wait.
Spawned spawn_and_read(const std::string& program, const char* argument, char** environment) {
    std::array<int, 2> out_pipe{}, err_pipe{};
    if (pipe(out_pipe.data()) != 0 || pipe(err_pipe.data()) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write ends become stdout and stderr, and the read ends are closed because
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    // posix_spawn takes argv as non-const char pointers, so writable copies back them. A null
    // argument turns the first empty slot into the terminator, giving the program just its own
    // name.
    std::string program_copy = program;
    std::string argument_copy = argument ? argument : "";
    char* argv[] = {program_copy.data(), argument ? argument_copy.data() : nullptr, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write ends before reading. While it held them, read would
    // never report end of stream and the loop below would wait forever.
    close(out_pipe[1]);
    close(err_pipe[1]);
    Spawned result;
    if (spawned == 0) {
        std::array<pollfd, 2> fds{pollfd{out_pipe[0], POLLIN, 0}, pollfd{err_pipe[0], POLLIN, 0}};
        std::array<std::string*, 2> sinks{&result.out, &result.err};
        int open_streams = 2;
        char buffer[4096];
        // Both pipes are polled together, so a child that fills one while the other is idle cannot
        // block on a full pipe. The loop ends once both streams have closed.
        while (open_streams > 0 && poll(fds.data(), fds.size(), -1) > 0) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    // Zero is end of stream and a negative count is an error; either retires the
                    // stream. poll skips negative descriptors, and the real one is still in its
                    // pipe array for the close at the end.
                    fds[i].fd = -1;
                    --open_streams;
                }
            }
        }
        // The child is reaped after its output has been drained; waiting first could deadlock with
        // a child stuck on a full pipe.
        waitpid(pid, &result.status, 0);
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
}

// Runs the same adb.exe beside the benchmark that adb_path() points to, so subtracting this figure
// from program_run_adb leaves what the program's own layer adds. Real time is used because most of
// the work happens in the child, outside this process's CPU time.
void raw_posix_spawn_baseline(benchmark::State& state) {
    const std::string standin = beside_benchmark("adb.exe");
    for (auto _ : state) {
        Spawned run = spawn_and_read(standin, "devices", environ);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(raw_posix_spawn_baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

void program_run_adb(benchmark::State& state) {
    for (auto _ : state) {
        AdbResult result = run_adb({QStringLiteral("devices")});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(program_run_adb)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Adds a second existence check and the parsing of the listing to one run_adb call.
void program_is_device_connected(benchmark::State& state) {
    for (auto _ : state) {
        DeviceCheck check = is_device_connected();
        benchmark::DoNotOptimize(check);
    }
}
BENCHMARK(program_is_device_connected)->Unit(benchmark::kMicrosecond)->UseRealTime();

void parse_large_listing(benchmark::State& state) {
    QString listing = QStringLiteral("List of devices attached");
    // Two lines in three are ready devices: for 1,000 lines, i = 0, 3, ... 999 gives 334 offline
    // and 666 device entries. The heading is put in front because the parser skips the first line.
    for (int64_t i = 0; i < state.range(0); ++i)
        listing += QStringLiteral("\nSERIAL%1\t%2").arg(i).arg(i % 3 ? "device" : "offline");
    for (auto _ : state) {
        QStringList serials = ready_device_serials(listing);
        benchmark::DoNotOptimize(serials);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(parse_large_listing)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The probes report their first paint on the wall clock, which Wine's programs read too.
long long wall_clock_ns() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// From the spawn of a probe to its window's first paint, offscreen; and its memory then.
void start_up(benchmark::State& state, const char* probe) {
    const std::string program = beside_benchmark(probe);
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("QT_QPA_PLATFORM=", 0) != 0)
            environment.push_back(*variable);
    environment.push_back(platform.data());
    environment.push_back(nullptr);

    double resident_kb = 0;
    for (auto _ : state) {
        const long long started = wall_clock_ns();
        const Spawned run = spawn_and_read(program, nullptr, environment.data());
        long long painted = 0;
        long resident = 0;
        // Both numbers are required. A failed spawn leaves the output empty, so it ends up here
        // too and stops the benchmark.
        if (std::sscanf(run.out.c_str(), "%lld %ld", &painted, &resident) != 2) {
            state.SkipWithError("the probe printed no first paint");
            return;
        }
        // Nanoseconds become the seconds that manual timing expects: a difference of 250,000,000
        // is 0.25 s, shown as 250 ms. The probe's shutdown comes after the paint and is not
        // counted.
        state.SetIterationTime(static_cast<double>(painted - started) / 1e9);
        // Overwritten on each pass, so the counter reports the last run rather than an average.
        resident_kb = static_cast<double>(resident);
    }
    state.counters["resident_kB"] = resident_kb;
}
BENCHMARK_CAPTURE(start_up, program_window, "startup_program")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(start_up, bare_qt_window, "startup_bare")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
