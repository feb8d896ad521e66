#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "project/zip_writer.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// What one finished child process cost, by the kernel's own accounting.
struct Run {
  double wall = 0;
  double cpu = 0;
  double peak_bytes = 0;
};

/// Starts `arguments` with standard error going to `error_file` (or nowhere) and waits.
Run run_process(const std::vector<std::string>& arguments, const char* error_file = "/dev/null") {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, error_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Clock::time_point start = Clock::now();
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  Run run;
  run.wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(arguments[0] + " failed with status " + std::to_string(status));
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.peak_bytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
  return run;
}

fs::path scratch_folder(const std::string& name) {
  fs::path folder = fs::current_path() / "bench-data" / name;
  fs::create_directories(folder);
  return folder;
}

std::string colour(int red, int green, int blue) {
  return R"({"type":"CIMRGBColor","values":[)" + std::to_string(red) + "," + std::to_string(green) +
         "," + std::to_string(blue) + ",100]}";
}

std::string polygon_symbol(int c) {
  return R"({"type":"CIMSymbolReference","symbol":{"type":"CIMPolygonSymbol","symbolLayers":[)"
         R"({"type":"CIMSolidStroke","enable":true,"capStyle":"Round","joinStyle":"Round",)"
         R"("lineStyle3D":"Strip","miterLimit":10,"width":0.7,"color":)" +
         colour(110, 110, 110) + R"(},{"type":"CIMSolidFill","enable":true,"color":)" +
         colour(c % 256, (c / 256) % 256, 190) + "}]}}";
}

/// The map entry of a project layer whose unique-value renderer has `classes` classes, each
/// with a text of its own, pretty-printed to about 1,573 bytes a class (120 MiB for 80,000).
std::string big_map_entry(int classes) {
  std::string out =
      R"({"type":"CIMFeatureLayer","name":"Parcels","featureTable":{"type":"CIMFeatureTable",)"
      R"("dataConnection":{"type":"CIMStandardDataConnection","workspaceFactory":"FileGDB",)"
      R"("dataset":"Parcels"}},"renderer":{"type":"CIMUniqueValueRenderer",)"
      R"("fields":["ZONE","KIND"],"groups":[{"type":"CIMUniqueValueGroup","classes":[)";
  for (int c = 0; c < classes; ++c) {
    if (c > 0) out += ',';
    std::string id = std::to_string(c);
    out += R"({"type":"CIMUniqueValueClass","label":"Zone )" + id + R"(","editable":true,)" +
           R"("values":[{"type":"CIMUniqueValue","fieldValues":["Z)" + id + R"(",")" +
           std::to_string(c % 7) + R"("]}],"symbol":)" + polygon_symbol(c) + "}";
  }
  out += R"(]}],"defaultLabel":"Other","defaultSymbol":)" + polygon_symbol(0) + "}}";
  std::string indented;
  stylvane::json::write(indented, stylvane::json::parse(out));
  return indented;
}

/// A project of one map entry of `classes` classes; built once, kept in bench-data/. It is
/// built in a child process: a started program inherits the peak memory of the process that
/// starts it, so this one must stay small.
fs::path big_project(int classes, double& entry_bytes) {
  fs::path folder = scratch_folder("big");
  fs::path project = folder / ("classes-" + std::to_string(classes) + ".aprx");
  fs::path size_file = project;
  size_file += ".size";
  if (!fs::exists(project) || !fs::exists(size_file)) {
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      std::string entry = big_map_entry(classes);
      std::size_t size = entry.size();
      stylvane::project::ZipWriter archive(project);
      archive.add("map/parcels.json", std::move(entry), std::time(nullptr), 0644);
      archive.close();
      std::ofstream(size_file) << size;
      ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw std::runtime_error("cannot build " + project.string());
    }
  }
  std::ifstream(size_file) >> entry_bytes;
  return project;
}

/// One whole run of the program on a project whose single map entry holds `state.range(0)`
/// unique-value classes: wall time, CPU time and peak resident memory of the process.
void big_entry(benchmark::State& state) {
  double entry_bytes = 0;
  fs::path project = big_project(static_cast<int>(state.range(0)), entry_bytes);
  fs::path output = scratch_folder("big-out");
  double cpu = 0;
  double peak = 0;
  for (auto _ : state) {
    Run run = run_process({STYLVANE_PROGRAM, project.string(), output.string()});
    state.SetIterationTime(run.wall);
    cpu += run.cpu;
    peak = std::max(peak, run.peak_bytes);
  }
  state.counters["entry_MiB"] = entry_bytes / 1048576.0;
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_MiB"] = peak / 1048576.0;
  state.counters["peak_per_entry"] = peak / entry_bytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(entry_bytes) * state.iterations());
}

BENCHMARK(big_entry)->Arg(10000)->Arg(40000)->Arg(80000)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

/// A layer file of one simple polygon layer.
fs::path small_layer_file() {
  fs::path file = scratch_folder("small") / "small.lyrx";
  std::ofstream(file, std::ios::binary)
      << R"({"type":"CIMLayerDocument","layerDefinitions":[{"type":"CIMFeatureLayer",)"
         R"("name":"Parcels","featureTable":{"dataConnection":{"dataset":"parcels"}},)"
         R"("renderer":{"type":"CIMSimpleRenderer","symbol":)" +
             polygon_symbol(7) + "}}]}";
  return file;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/// A whole run on a small layer file against /bin/true, started in turn: the median of the
/// pairwise ratios of wall time (the machine's drift cancels within a pair).
void start_up_ratio(benchmark::State& state) {
  fs::path file = small_layer_file();
  fs::path output = scratch_folder("small-out");
  std::vector<std::string> program{STYLVANE_PROGRAM, file.string(), output.string()};
  std::vector<std::string> yardstick{"/bin/true"};
  std::vector<double> ratios;
  std::vector<double> walls;
  std::vector<double> trues;
  run_process(program);
  for (auto _ : state) {
    for (int pair = 0; pair < 50; ++pair) {
      Run a = run_process(program);
      Run b = run_process(yardstick);
      ratios.push_back(a.wall / b.wall);
      walls.push_back(a.wall);
      trues.push_back(b.wall);
    }
  }
  state.counters["stylvane_ms"] = median(walls) * 1e3;
  state.counters["true_ms"] = median(trues) * 1e3;
  state.counters["ratio"] = median(ratios);
}

BENCHMARK(start_up_ratio)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A layer file of `layers` simple layers.
fs::path many_layer_file(int layers) {
  fs::path file = scratch_folder("many") / ("layers-" + std::to_string(layers) + ".lyrx");
  std::string out = R"({"type":"CIMLayerDocument","layerDefinitions":[)";
  for (int l = 0; l < layers; ++l) {
    if (l > 0) out += ',';
    out += R"({"type":"CIMFeatureLayer","name":"Parcels )" + std::to_string(l) +
           R"(","featureTable":{"dataConnection":{"dataset":"parcels_)" + std::to_string(l) +
           R"("}},"renderer":{"type":"CIMSimpleRenderer","symbol":)" + polygon_symbol(l) + "}}";
  }
  out += "]}";
  std::ofstream(file, std::ios::binary) << out;
  return file;
}

/// A whole run on 1,000 small layers, with the flush calls of the process timed by the
/// preloaded probe library: the share of wall time spent in fsync, fdatasync and syncfs.
void flush_share(benchmark::State& state) {
  fs::path file = many_layer_file(1000);
  fs::path output = scratch_folder("many-out");
  fs::path probe_out = scratch_folder("many") / "probe.txt";
  std::string preload = "LD_PRELOAD=" STYLVANE_FLUSH_PROBE;
  std::vector<std::string> program{"/usr/bin/env", preload, STYLVANE_PROGRAM, file.string(),
                                   output.string()};
  double wall = 0;
  double flushing = 0;
  double calls = 0;
  for (auto _ : state) {
    Run run = run_process(program, probe_out.c_str());
    state.SetIterationTime(run.wall);
    std::ifstream probe(probe_out);
    double seconds = 0;
    double count = 0;
    probe >> seconds >> count;
    wall += run.wall;
    flushing += seconds;
    calls = count;
  }
  state.counters["flush_calls"] = calls;
  state.counters["flush_share"] = flushing / wall;
}

BENCHMARK(flush_share)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
