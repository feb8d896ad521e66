#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the launcher loads, placed where a copy of the launcher in `folder` looks for it.
enum class Module { MISSING_TOOLKIT, NOT_A_SHARED_OBJECT, WITHOUT_ENTRY_POINT, ABSENT };

struct Run {
  int status = -1;
  QByteArray out;
  QByteArray err;
  QString module_path;
};

Run run_launcher(const QTemporaryDir& folder, Module module) {
  Run run;
  QString program = folder.filePath("stylvane-desktop");
  QFile::copy(STYLVANE_DESKTOP_PROGRAM, program);
  QDir(folder.path()).mkpath("lib/stylvane");
  run.module_path = folder.filePath("lib/stylvane/libstylvane_qt_gui.so");
  switch (module) {
    case Module::MISSING_TOOLKIT:
      QFile::copy(STYLVANE_MISSING_TOOLKIT_MODULE, run.module_path);
      break;
    case Module::NOT_A_SHARED_OBJECT: {
      QFile file(run.module_path);
      if (file.open(QIODevice::WriteOnly)) file.write("not a shared object\n");
      break;
    }
    case Module::WITHOUT_ENTRY_POINT:
      QFile::copy(STYLVANE_QT6_MISSING_STUB, run.module_path);
      break;
    case Module::ABSENT:
      break;
  }
  QProcess process;
  process.start(program, {});
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.status = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// The loader's own text for loading `file`.
QByteArray loader_text(const QString& file) {
  void* handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) {
    ::dlclose(handle);
    return {};
  }
  return QByteArray(::dlerror()) + "\n";
}

}  // namespace

class LauncherTest : public QObject {
  Q_OBJECT

 private slots:
  void missing_toolkit_is_one_line_and_status_2() {
    QTemporaryDir folder;
    Run run = run_launcher(folder, Module::MISSING_TOOLKIT);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(run.err.endsWith('\n'));
    QVERIFY(run.err.contains("the Qt 6 toolkit is required for the desktop GUI"));
    QVERIFY(run.err.contains("libQt6Missing.so.6"));
    QVERIFY(run.err.contains("apt-get install"));
  }

  void other_load_failures_keep_the_loader_text_data() {
    QTest::addColumn<int>("module_index");
    QTest::newRow("not a shared object") << static_cast<int>(Module::NOT_A_SHARED_OBJECT);
    QTest::newRow("no entry point") << static_cast<int>(Module::WITHOUT_ENTRY_POINT);
    QTest::newRow("module absent") << static_cast<int>(Module::ABSENT);
  }

  void other_load_failures_keep_the_loader_text() {
    QFETCH(int, module_index);
    auto module = static_cast<Module>(module_index);
    QTemporaryDir folder;
    Run run = run_launcher(folder, module);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!run.err.contains("Qt 6"));
    if (module == Module::WITHOUT_ENTRY_POINT) {
      QVERIFY(run.err.startsWith(QFile::encodeName(run.module_path) + ": undefined symbol: "
                                                                      "stylvane_qt_gui_main"));
      QCOMPARE(run.err.count('\n'), 1);
    } else {
      QCOMPARE(run.err, loader_text(run.module_path));
    }
  }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "launcher_test.moc"
