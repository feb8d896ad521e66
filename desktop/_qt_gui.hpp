#pragma once

// The desktop window module: the main window and its background conversion.
// The launcher loads it at run time, so that only this module needs the Qt 6 libraries.

#include <QMainWindow>
#include <QMessageBox>
#include <QMetaType>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "converter.hpp"
#include "task_worker.hpp"
#include "theme.hpp"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextEdit;
class QThread;
class QWidget;

// A manifest crosses from the worker thread to the window inside a QVariant.
Q_DECLARE_METATYPE(stylvane::Manifest)

namespace stylvane::desktop {

/// The conversion a window runs on its worker thread.
using ConversionFunction = std::function<Manifest(const ConversionRequest&)>;

/// The source, output folder and package path that passed the checks of a conversion start.
struct ValidatedPaths {
  /// The existing source file.
  std::filesystem::path source;
  /// The output folder, existing or not.
  std::filesystem::path output;
  /// The ZIP package inside the output folder, or none when no package was asked for.
  std::optional<std::filesystem::path> archive;
};

/// The converter's main window: source and output choices, a background conversion at a
/// time, the results table with its details, and the open actions. Restores and stores the
/// user's choices in the settings store of organisation and application "quorvex".
class ConverterWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// Builds the window and restores the stored choices.
  ConverterWindow();
  /// Waits for a conversion still running, so its thread is never destroyed while running.
  ~ConverterWindow() override;

  /// Returns a new row widget holding `edit` and a "Browse..." style button with
  /// `button_text` whose click runs `callback`.
  QWidget* _path_row(QLineEdit* edit, const QString& button_text, std::function<void()> callback);
  /// Builds the widget tree, wires the signals and sets the style sheet; called once.
  void _build_ui();

  /// Lets the user choose the source file with the platform's open-file dialog.
  void _browse_source();
  /// Lets the user choose the output folder with the platform's folder dialog.
  void _browse_output();
  /// Lets the user choose the font folder with the platform's folder dialog.
  void _browse_fonts();
  /// Proposes "{stem}-styles" beside the source while the output field is empty.
  void _suggest_output();
  /// Makes the input type follow the source path's suffix.
  void _select_type_from_path();
  /// Makes the source field's placeholder follow the input type.
  void _update_source_type();
  /// Checks the source and output fields: the paths to convert, or the message for the user.
  std::variant<ValidatedPaths, QString> _validate_paths() const;
  /// Shows the settings that the environment decides in place of the user's: the extensions
  /// box when STYLVANE_EXTENSIONS is set, the font folder when STYLVANE_FONT_PATH names one.
  /// Either can then not be changed in the window.
  void _show_environment();
  /// Enables the font folder row while the extensions box is checked, unless the
  /// environment names the font folder.
  void _update_font_row();
  /// The extensions and font folder of a conversion: the environment's, read anew, where it
  /// sets them; otherwise every extension when the box is checked, with the font folder of
  /// the window.
  ExtensionSettings _extension_settings() const;
  /// Checks the paths, stores the choices and starts the conversion on a worker thread.
  void _start_conversion();
  /// Runs `function` on a new thread; once the thread has stopped, `callback` gets its
  /// result when it succeeded.
  void _run_background(std::function<QVariant()> function,
                       std::function<void(const QVariant&)> callback);
  /// Keeps the worker's result until its thread has stopped.
  void _task_completed(const QVariant& result);
  /// Reports a failed conversion.
  void _conversion_failed(const QString& message);
  /// Restores the controls, then hands a successful result to `callback`.
  void _background_stopped(const std::function<void(const QVariant&)>& callback);
  /// Restores the controls after the worker thread has stopped.
  void _thread_finished();
  /// Shows a finished conversion's manifest in the table, the summary and the details.
  void _conversion_finished(const Manifest& result);
  /// Shows the details of the manifest entry in `row`; the columns are ignored.
  void _show_details(int row, int column, int previous_row, int previous_column);
  /// Opens the last conversion's output folder with the desktop's default application.
  void _open_output();
  /// Opens the last conversion's report, when it wrote one, with the desktop's browser.
  void _open_report();
  /// Opens the last conversion's ZIP package, when it exists, the same way.
  void _open_archive();
  /// Shows a window-modal message box without waiting for it to be dismissed.
  void _show_message(QMessageBox::Icon icon, const QString& title, const QString& text);

  /// The settings store.
  QSettings settings;
  /// The input type: "APRX project" (data ".aprx") or "LYRX layer file" (data ".lyrx").
  QComboBox* source_type = nullptr;
  /// The source file path.
  QLineEdit* source_edit = nullptr;
  /// The output folder path.
  QLineEdit* output_edit = nullptr;
  /// Whether to create the ZIP package in the output folder.
  QCheckBox* archive_check = nullptr;
  /// Annotation dataset names, separated by commas or semicolons.
  QLineEdit* annotation_edit = nullptr;
  /// Whether to keep existing styles of layers without a saved renderer.
  QCheckBox* preserve_check = nullptr;
  /// Whether to run every conversion beyond the standard output.
  QCheckBox* extensions_check = nullptr;
  /// The folder searched first for the fonts of character markers; optional.
  QLineEdit* font_edit = nullptr;
  /// The extension settings of the environment when the window was built. What they set is
  /// shown in place of the user's choices, which are then not stored.
  ExtensionSettings environment;
  /// The busy indicator, shown while a conversion runs.
  QProgressBar* progress = nullptr;
  /// "Convert to SLD".
  QPushButton* run_button = nullptr;
  /// One status sentence.
  QLabel* summary = nullptr;
  /// One row per manifest entry.
  QTableWidget* table = nullptr;
  /// The details of the current results row.
  QTextEdit* details = nullptr;
  /// "Open output folder".
  QPushButton* open_output = nullptr;
  /// "Open report", beside "Open output folder".
  QPushButton* open_report = nullptr;
  /// "Open ZIP package".
  QPushButton* open_archive = nullptr;
  /// The running conversion's thread; none when idle.
  QThread* thread = nullptr;
  /// The worker on that thread; none when idle.
  TaskWorker* worker = nullptr;
  /// The manifest of the last finished conversion; row i of the table shows entry i.
  Manifest manifest;
  /// The output folder of the last started conversion.
  std::optional<std::filesystem::path> output_path;
  /// The ZIP package of the last started conversion; none when no package was asked for.
  std::optional<std::filesystem::path> archive_path;
  /// The report of the last started conversion; none when its extensions write none.
  std::optional<std::filesystem::path> report_path;
  /// The worker's result, kept until its thread has stopped.
  QVariant task_result;
  /// Whether the worker's finished() has arrived for the running conversion.
  bool task_succeeded = false;
  /// The conversion the worker runs; replaceable so that a run can be observed or held.
  ConversionFunction conversion = run_conversion;

 protected:
  /// Refuses to close while a conversion runs.
  void closeEvent(QCloseEvent* event) override;
};

/// Creates the application from the process's arguments, themes it, shows the window and
/// returns the exit code of the event loop.
int main(int& argc, char** argv);

}  // namespace stylvane::desktop

/// The module's entry point for the launcher, which looks it up by this name.
extern "C" int stylvane_qt_gui_main(int argc, char** argv);
