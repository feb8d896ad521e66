/*
 * Runs the desktop converter window: it builds a form for source, output and options, restores
 * earlier choices from the settings store, and lets environment variables override the extensions
 * box and font folder. Convert checks the paths, stores the choices, clears the results and runs
 * the conversion on a fresh QThread through a TaskWorker. The worker's signals store its result or
 * report its error. The thread's finished signal then restores the controls and, only after a
 * success, fills the table from the manifest. The thread, worker, task_result and task_succeeded
 * members tie those steps together, and a null thread means the window is idle.
 */
#include "_qt_gui.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "extensions.hpp"
#include "files.hpp"
#include "json/access.hpp"
#include "path_text.hpp"
#include "report/page.hpp"
#include "text/unicode.hpp"

namespace stylvane::desktop {

namespace {

namespace fs = std::filesystem;

// The summary's text before any conversion has run.
constexpr const char* READY_TEXT = "Ready - choose an APRX project or LYRX layer file to begin.";

// The input types, in the order of the type box: label, suffix, file dialog filter and the
// source field's placeholder.
struct SourceType {
  const char* label;
  // Stored as each type box item's data, which is compared with lowered file extensions, so it
  // stays lower case with its dot.
  const char* suffix;
  const char* filter;
  const char* placeholder;
};
// The type box gets its items from this array in order, so the box's current index indexes it
// directly.
constexpr SourceType SOURCE_TYPES[] = {
    {"APRX project", ".aprx", "APRX projects (*.aprx)", "Select an .aprx project file"},
    {"LYRX layer file", ".lyrx", "LYRX layer files (*.lyrx)", "Select a .lyrx layer file"},
};

// Annotation dataset names: split at "," and ";", trimmed, without empty pieces and exact
// repetitions, in the order of their first appearance.
std::vector<std::string> annotation_names(const QString& field) {
  // Semicolons become commas so one split handles both separators; for example "roads;
  // rivers,,roads" yields "roads" and then "rivers".
  std::string utf8 = field.toStdString();
  std::replace(utf8.begin(), utf8.end(), ';', ',');
  std::vector<std::string> names;
  std::string_view rest = utf8;
  for (;;) {
    // When no comma is left this is npos, and substr(0, npos) takes the whole rest, so the last
    // piece is still handled before the loop ends.
    std::size_t comma = rest.find(',');
    std::string_view name = text::trim(rest.substr(0, comma));
    // The search is linear in the names kept so far and compares exact text, so "Roads" and
    // "roads" both stay.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.emplace_back(name);
    }
    if (comma == std::string_view::npos) break;
    // Skips past the comma; a trailing comma leaves an empty rest whose empty piece is dropped on
    // the next pass.
    rest.remove_prefix(comma + 1);
  }
  return names;
}

// A text field of a manifest entry; "" when it is absent or no text.
QString entry_text(const ManifestEntry& entry, std::string_view key) {
  return from_utf8(json::text_or_empty(entry, key));
}

// The status of a manifest entry: "converted" when it has none.
QString entry_status(const ManifestEntry& entry) {
  const json::Value* status = entry.find("status");
  // A status that is present but not text also reads as "converted".
  return status != nullptr && status->is_text() ? from_utf8(status->text()) : "converted";
}

// The entry's "warnings" array, or null when the key is missing or holds no array; callers count
// null as zero warnings.
const json::Array* entry_warnings(const ManifestEntry& entry) {
  const json::Value* warnings = entry.find("warnings");
  return warnings != nullptr && warnings->is_array() ? &warnings->array() : nullptr;
}

// The path with symbolic links resolved, as a local-file URL for the desktop's handler.
void open_with_desktop(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  // If no absolute path can be formed, nothing is opened.
  if (error) return;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  // When resolving links fails, the unresolved absolute path is opened instead.
  QDesktopServices::openUrl(QUrl::fromLocalFile(path_string(error ? absolute : resolved)));
}

// Lets the user choose a folder for `edit`, starting from its text; cancelling changes nothing.
void choose_folder(QWidget* parent, QLineEdit* edit, const QString& title) {
  QString chosen = QFileDialog::getExistingDirectory(parent, title, edit->text());
  if (!chosen.isEmpty()) edit->setText(chosen);
}

// An optional path field's text as a path: none ("") when it is blank.
std::string optional_path(const QString& field) {
  // A field holding only whitespace gives an empty string, which the font folder settings treat as
  // no folder.
  return text::is_blank(field.toStdString()) ? std::string() : path_text(field, true);
}

// What each extension does, one line each in the extensions box's tooltip.
struct ExtensionLine {
  const char* name;
  const char* effect;
};
// Only displayed: extensions_tooltip turns each entry into one list item, in this order.
constexpr ExtensionLine EXTENSION_LINES[] = {
    {"characters",
     "A \"CIMCharacterMarker\" is drawn: the glyph's outline is read (FreeType) from the font of "
     "its family and style, first in the font folder, then among the installed fonts "
     "(fontconfig), and becomes the marker's SVG file, filled and stroked by the marker's "
     "polygon symbol and placed like a vector marker (points, along lines, polygon grids)."},
    {"hatches",
     "A \"CIMHatchFill\" becomes a graphic fill of an SVG tile of its lines, stroked by its line "
     "symbol (colour, width, cap, dashes when whole dash periods fit the tile, stretched at "
     "most 5%)."},
    {"pictures",
     "A \"CIMPictureFill\" becomes a graphic fill of its embedded picture, checked and "
     "converted as picture markers are, its colour substitutions applied, at its height."},
    {"offsets",
     "A \"CIMGeometricEffectOffset\" on a stroke layer becomes the line symbolizer's "
     "PerpendicularOffset in pixels (several add up), instead of the warning."},
    {"scales",
     "A layer's \"minScale\" / \"maxScale\" (0 is none) bound every rule of its document with "
     "MaxScaleDenominator / MinScaleDenominator; a label class's own range is narrowed to the "
     "layer's."},
    {"labels",
     "Label expressions that only join fields and texts become the label: VBScript ([F], "
     "\"text\", &, vbNewLine), JScript and Python ([F], quoted texts, +), Arcade ($feature.F, "
     "$feature[\"F\"], +, TextFormatting.NewLine, Concatenate([...], sep))."},
    {"filters",
     "A label class \"whereClause\" in the SQL that map authors write (= <> != < > <= >= of a "
     "field with a number or a quoted text, [NOT] IN (...), IS [NOT] NULL, [NOT] LIKE with % "
     "and _, AND, OR, NOT, parentheses, field names bare, in double quotes or brackets) becomes "
     "the label rule's ogc:Filter; anything else keeps the warning."},
    {"workspaces",
     "In a project, styled layers of every workspace type (Shapefile, enterprise geodatabase, "
     "feature service, ...) convert like FileGDB layers instead of becoming "
     "unsupported-workspace records."},
    {"rotation",
     "A rotation visual variable whose direction is an expression of fields and numbers turns "
     "every marker of a point symbol of the renderer, and a label class that turns its labels "
     "by a field turns them in the document too; a graduated size variable sizes the markers."},
    {"halos",
     "A label gets a halo only when its text symbol has a halo symbol, as ArcGIS draws it, "
     "filled with that symbol's colour and opacity."},
    {"defaults",
     "The \"all other values\" rule of a unique-value renderer is written only when the "
     "renderer shows that class, as ArcGIS Pro draws it, and a label class saved without "
     "\"visibility\" (switched off) writes no label rule."},
    {"markers",
     "A vector marker whose marker graphics hold vector markers (pins and badges) draws them "
     "into its SVG instead of the warning."},
    {"keys",
     "Style keys are readable in every script: the dataset name is spelled in Latin letters "
     "first, and names whose keys coincide get \"_2\", \"_3\"... so that no layer's files "
     "overwrite another's."},
    {"datasets",
     "All styled layers of one dataset (a casing under a fill, one layer per draw level) "
     "become one document with one FeatureTypeStyle per layer in ArcGIS's drawing order, each "
     "bounded by its layer's definition query (with filters) and scale range."},
    {"packages",
     "Each run also writes packages/{key}.zip for every document it writes: the document and "
     "the graphics it refers to, which GeoServer's REST API takes as one style."},
    {"report",
     "Each run also writes report.html beside manifest.json: one page with every layer's "
     "status and warnings, the legend of each written document (a swatch drawn from the SLD, "
     "the title, filter and scales of each rule) and the fonts that the server needs."},
};

// The extensions box's tooltip: `note`, when there is one, then one line per extension.
QString extensions_tooltip(const QString& note) {
  // The tooltip is rich text, so the note is escaped; names are inserted unescaped and must stay
  // plain words.
  QString tooltip = note.isEmpty() ? QString() : "<p>" + note.toHtmlEscaped() + "</p>";
  tooltip += "<ul>";
  for (const ExtensionLine& line : EXTENSION_LINES) {
    // Effects are escaped because they contain operators such as "<>" and "<=" that would
    // otherwise read as markup; the two-argument arg fills %1 and %2 in one pass, so a percent
    // sign inside an effect is never substituted again.
    tooltip += QString("<li><b>%1</b>: %2</li>")
                   .arg(QString(line.name), QString(line.effect).toHtmlEscaped());
  }
  return tooltip + "</ul>";
}

// The tooltip of a setting that the environment variable `variable` decides.
QString environment_note(const char* variable, const std::string& value) {
  // `variable` is the name of the environment variable and `value` its text, quoted as given.
  return QString("The environment decides: %1 is set to \"%2\".").arg(variable, from_utf8(value));
}

// Whether an extension list switches anything on. A list with an unknown name counts: a
// conversion with it fails rather than giving the standard output.
bool switches_any_on(const std::string& list) {
  try {
    // A list that parses to no extensions leaves the box unchecked in _show_environment.
    return !Extensions::parse(list).empty();
  } catch (const UnknownExtension&) {
    // Shown as checked, so the disabled box does not suggest standard output for a run that will
    // fail.
    return true;
  }
}

// Whether a conversion with these settings writes a report. A list with an unknown name
// writes none: the conversion fails.
bool writes_report(const ExtensionSettings& settings) {
  try {
    // Parsed again from the request's settings, which may come from the environment rather than
    // the box.
    return settings.parsed().has(Extension::REPORT);
  } catch (const UnknownExtension&) {
    // No report path is kept, so the report button stays disabled after the run.
    return false;
  }
}

}  // namespace

ConverterWindow::ConverterWindow()
    : settings("quorvex", "quorvex"), environment(ExtensionSettings::from_environment()) {
  setWindowTitle("Stylvane");
  resize(1050, 780);
  setMinimumSize(760, 620);
  // The stored values go into widgets, so the widget tree must exist first.
  _build_ui();
  // Setting the source fires textChanged, which may already put a suggested output into the
  // still-empty output field; the stored output set two lines below then replaces it, even when
  // the stored value is empty.
  source_edit->setText(settings.value("source", QString()).toString());
  // Called directly as well, because setText emits no textChanged when the text stays empty.
  _select_type_from_path();
  output_edit->setText(settings.value("output", QString()).toString());
  // With nothing stored, the ZIP box starts checked and the other two boxes unchecked.
  archive_check->setChecked(settings.value("make_zip", true).toBool());
  preserve_check->setChecked(settings.value("preserve_unmatched", false).toBool());
  extensions_check->setChecked(settings.value("extensions", false).toBool());
  font_edit->setText(settings.value("font_folder", QString()).toString());
  // Last, so values decided by the environment win over the restored box and font folder.
  _show_environment();
}

ConverterWindow::~ConverterWindow() {
  // The thread is a child of the window and would be destroyed with it; waiting first keeps a
  // running QThread from being destroyed.
  if (thread != nullptr) thread->wait();
}

QWidget* ConverterWindow::_path_row(QLineEdit* edit, const QString& button_text,
                                    std::function<void()> callback) {
  // Created without a parent; adding it to the form reparents it to the card.
  auto* row = new QWidget;
  row->setMinimumHeight(40);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  edit->setMinimumHeight(38);
  layout->addWidget(edit, 1);
  auto* button = new QPushButton(button_text);
  button->setObjectName("browseButton");
  button->setMinimumWidth(94);
  button->setMinimumHeight(38);
  // The window is the connection's context, so the callback stops being called once the window is
  // gone.
  connect(button, &QPushButton::clicked, this, std::move(callback));
  layout->addWidget(button);
  return row;
}

void ConverterWindow::_build_ui() {
  // Every widget below is owned through parents and layouts by this root, which the main window
  // takes over.
  auto* root = new QWidget;
  root->setObjectName("appRoot");
  setCentralWidget(root);
  auto* root_layout = new QVBoxLayout(root);
  root_layout->setContentsMargins(0, 0, 0, 0);
  root_layout->setSpacing(0);

  auto* hero = new QWidget;
  hero->setObjectName("hero");
  auto* hero_layout = new QHBoxLayout(hero);
  hero_layout->setContentsMargins(26, 20, 26, 22);
  hero_layout->setSpacing(18);
  auto* emblem = new QLabel("GIS");
  emblem->setObjectName("emblem");
  emblem->setAlignment(Qt::AlignCenter);
  emblem->setFixedSize(62, 62);
  hero_layout->addWidget(emblem);
  auto* hero_text = new QVBoxLayout;
  hero_text->setSpacing(3);
  auto* eyebrow = new QLabel("STYLVANE");
  eyebrow->setObjectName("eyebrow");
  auto* title = new QLabel("Stylvane");
  title->setObjectName("title");
  auto* description = new QLabel(
      "Convert .aprx projects and .lyrx layer styles into portable GeoServer SLD files.");
  description->setObjectName("heroDescription");
  description->setWordWrap(true);
  hero_text->addWidget(eyebrow);
  hero_text->addWidget(title);
  hero_text->addWidget(description);
  hero_layout->addLayout(hero_text, 1);
  root_layout->addWidget(hero);

  // The form and results scroll together below the fixed header when the window is shorter than
  // its content.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  body->setObjectName("body");
  auto* body_layout = new QVBoxLayout(body);
  body_layout->setContentsMargins(26, 18, 26, 18);
  body_layout->setSpacing(11);
  scroll->setWidget(body);
  root_layout->addWidget(scroll, 1);

  auto* card = new QGroupBox("01  SOURCE / OUTPUT");
  card->setObjectName("inputsCard");
  auto* form = new QFormLayout(card);
  form->setContentsMargins(22, 28, 22, 14);
  form->setHorizontalSpacing(20);
  form->setVerticalSpacing(11);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

  source_type = new QComboBox;
  // Each item keeps its suffix as data, read back by currentData and findData.
  for (const SourceType& type : SOURCE_TYPES) source_type->addItem(type.label, type.suffix);
  source_type->setMinimumWidth(220);
  source_type->setMinimumHeight(38);
  form->addRow("Input type", source_type);

  source_edit = new QLineEdit;
  // Called by hand because currentIndexChanged is only connected at the end, after adding the
  // first item has already made it current.
  _update_source_type();
  form->addRow("Source file", _path_row(source_edit, "Browse...", [this] { _browse_source(); }));

  output_edit = new QLineEdit;
  output_edit->setPlaceholderText("Choose a folder for SLD files and the manifest");
  form->addRow("Output folder", _path_row(output_edit, "Browse...", [this] { _browse_output(); }));

  archive_check = new QCheckBox("Create ZIP package in the output folder");
  archive_check->setMinimumHeight(26);
  archive_check->setToolTip("The package is named after the output folder.");
  // A null label places the box in the field column with no label beside it.
  form->addRow(static_cast<QWidget*>(nullptr), archive_check);

  annotation_edit = new QLineEdit;
  annotation_edit->setMinimumHeight(38);
  annotation_edit->setPlaceholderText("Optional, comma-separated dataset names");
  form->addRow("Annotation datasets", annotation_edit);

  preserve_check = new QCheckBox("Keep existing styles when a layer has no saved renderer");
  preserve_check->setMinimumHeight(26);
  form->addRow(static_cast<QWidget*>(nullptr), preserve_check);

  extensions_check = new QCheckBox(
      "Go beyond the standard output (font markers, hatches, label expressions, ...)");
  extensions_check->setMinimumHeight(26);
  // With no note the tooltip is just the extension list; _show_environment may replace it.
  extensions_check->setToolTip(extensions_tooltip(QString()));
  form->addRow(static_cast<QWidget*>(nullptr), extensions_check);

  font_edit = new QLineEdit;
  font_edit->setPlaceholderText(
      "Optional: a folder of symbol fonts, e.g. the fonts folder of an ArcGIS Pro installation");
  font_edit->setToolTip(
      "Searched for the fonts of character markers before the fonts installed here.");
  form->addRow("Font folder", _path_row(font_edit, "Browse...", [this] { _browse_fonts(); }));
  body_layout->addWidget(card);

  auto* controls = new QHBoxLayout;
  controls->setSpacing(14);
  progress = new QProgressBar;
  progress->setTextVisible(false);
  // Hidden while idle; _run_background shows it as a busy indicator.
  progress->hide();
  controls->addWidget(progress, 1);
  run_button = new QPushButton("Convert to SLD");
  run_button->setObjectName("primaryButton");
  run_button->setMinimumWidth(190);
  run_button->setMinimumHeight(40);
  controls->addWidget(run_button);
  body_layout->addLayout(controls);

  auto* results_header = new QHBoxLayout;
  auto* section_title = new QLabel("02  CONVERSION RESULTS");
  section_title->setObjectName("sectionTitle");
  results_header->addWidget(section_title);
  results_header->addStretch();
  body_layout->addLayout(results_header);

  summary = new QLabel(READY_TEXT);
  summary->setObjectName("summary");
  summary->setWordWrap(true);
  body_layout->addWidget(summary);

  // The four columns match the cells _conversion_finished fills for each manifest entry.
  table = new QTableWidget(0, 4);
  table->setHorizontalHeaderLabels({"Dataset", "Status", "SLD file", "Warnings"});
  QHeaderView* header = table->horizontalHeader();
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(2, QHeaderView::Stretch);
  header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(34);
  table->setShowGrid(false);
  body_layout->addWidget(table, 1);

  details = new QTextEdit;
  details->setReadOnly(true);
  details->setPlaceholderText("Select a layer to read its conversion details.");
  details->setMaximumHeight(76);
  body_layout->addWidget(details);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  open_output = new QPushButton("Open output folder");
  // The open buttons stay disabled until a conversion finishes, and each new start disables them
  // again.
  open_output->setEnabled(false);
  open_report = new QPushButton("Open report");
  open_report->setEnabled(false);
  open_archive = new QPushButton("Open ZIP package");
  open_archive->setEnabled(false);
  actions->addWidget(open_output);
  actions->addWidget(open_report);
  actions->addWidget(open_archive);
  body_layout->addLayout(actions);

  // Handlers are connected only once every widget exists, so the setup calls above run none of
  // them.
  connect(source_type, &QComboBox::currentIndexChanged, this, [this] { _update_source_type(); });
  connect(source_edit, &QLineEdit::textChanged, this, [this] { _suggest_output(); });
  // Runs after the suggestion handler connected just before it, as connections fire in the order
  // they were made.
  connect(source_edit, &QLineEdit::textChanged, this, [this] { _select_type_from_path(); });
  connect(extensions_check, &QCheckBox::toggled, this, [this] { _update_font_row(); });
  connect(run_button, &QPushButton::clicked, this, [this] { _start_conversion(); });
  // _show_details takes all four integers of currentCellChanged, so the member connects directly.
  connect(table, &QTableWidget::currentCellChanged, this, &ConverterWindow::_show_details);
  connect(open_output, &QPushButton::clicked, this, [this] { _open_output(); });
  connect(open_report, &QPushButton::clicked, this, [this] { _open_report(); });
  connect(open_archive, &QPushButton::clicked, this, [this] { _open_archive(); });

  setStyleSheet(style_sheet());
}

void ConverterWindow::_browse_source() {
  QString chosen = QFileDialog::getOpenFileName(this, "Select source file", source_edit->text(),
                                                SOURCE_TYPES[source_type->currentIndex()].filter);
  if (!chosen.isEmpty()) source_edit->setText(chosen);
}

void ConverterWindow::_browse_output() {
  choose_folder(this, output_edit, "Select output folder");
}

void ConverterWindow::_browse_fonts() {
  choose_folder(this, font_edit, "Select font folder");
}

void ConverterWindow::_suggest_output() {
  // A typed output is never replaced; and since the first suggestion fills the field, later edits
  // of the source do not update it.
  if (!text::is_blank(output_edit->text().toStdString())) return;
  if (text::is_blank(source_edit->text().toStdString())) return;
  std::string source = path_text(source_edit->text(), false);
  // For a source city.aprx this proposes city-styles in the same folder.
  std::string name = std::string(stem(source)) + "-styles";
  output_edit->setText(from_utf8(join_path(parent_folder(source), name)));
}

void ConverterWindow::_select_type_from_path() {
  // Extensions are lowered first, so "CITY.APRX" still selects the APRX type.
  std::string suffix = lowered_extension(path_text(source_edit->text(), false));
  int index = source_type->findData(from_utf8(suffix));
  // findData returns -1 for a suffix the box does not list, which leaves the type alone; comparing
  // indices avoids a needless currentIndexChanged.
  if (index >= 0 && index != source_type->currentIndex()) source_type->setCurrentIndex(index);
}

void ConverterWindow::_update_source_type() {
  // The type box must have items: an empty box has index -1, which would index outside
  // SOURCE_TYPES.
  source_edit->setPlaceholderText(SOURCE_TYPES[source_type->currentIndex()].placeholder);
}

std::variant<ValidatedPaths, QString> ConverterWindow::_validate_paths() const {
  // The suffix comes from the chosen type, so an existing .lyrx file is rejected while the APRX
  // type is chosen.
  QString suffix = source_type->currentData().toString();
  std::string source = path_text(source_edit->text(), true);
  std::error_code error;
  // Filesystem errors are reported through `error` and count as no file, so nothing throws here.
  if (!fs::is_regular_file(source, error) || from_utf8(lowered_extension(source)) != suffix) {
    return QString("Select an existing %1 file for the chosen input type.").arg(suffix);
  }
  if (text::is_blank(output_edit->text().toStdString())) return QString("Choose an output folder.");
  std::string output = path_text(output_edit->text(), true);
  // A missing output folder passes and is left to the conversion; an existing file at that path
  // does not.
  if (fs::exists(output, error) && !fs::is_directory(output, error)) {
    return QString("The output path must be a folder.");
  }
  std::optional<fs::path> archive;
  if (archive_check->isChecked()) {
    std::string_view name = last_component(output);
    // ".." names no folder of its own either; "...zip" would be a hidden file.
    if (name.empty() || name == "..") name = "styles";
    // An output folder "out" gives the package "out/out.zip".
    archive = join_path(output, std::string(name) + ".zip");
  }
  return ValidatedPaths{source, output, std::move(archive)};
}

void ConverterWindow::_show_environment() {
  // A set list decides the box: checked when it switches anything on, and disabled so the user
  // cannot change it.
  if (environment.list) {
    extensions_check->setChecked(switches_any_on(*environment.list));
    extensions_check->setEnabled(false);
    extensions_check->setToolTip(
        extensions_tooltip(environment_note(EXTENSIONS_VARIABLE, *environment.list)));
  }
  if (!environment.font_folder.empty()) {
    font_edit->setText(from_utf8(environment.font_folder));
    font_edit->setToolTip(environment_note(FONT_PATH_VARIABLE, environment.font_folder));
  }
  // Last, so the font row reflects both overrides.
  _update_font_row();
}

// Runs on each toggle of the extensions box and once from _show_environment; a font folder from
// the environment keeps the row disabled whatever the box shows.
void ConverterWindow::_update_font_row() {
  // The row widget holds the field and its "Browse..." button.
  font_edit->parentWidget()->setEnabled(extensions_check->isChecked() &&
                                        environment.font_folder.empty());
}

ExtensionSettings ConverterWindow::_extension_settings() const {
  // Read anew instead of taken from `environment`, so an environment change after the window was
  // built still reaches the conversion.
  ExtensionSettings chosen = ExtensionSettings::from_environment();
  // With the box unchecked the environment's settings pass through unchanged.
  if (!extensions_check->isChecked()) return chosen;
  // "all" applies only when the environment names no list of its own.
  if (!chosen.list) chosen.list = "all";
  // The window's font folder is used only when the environment gives none; a blank field adds
  // nothing.
  if (chosen.font_folder.empty()) chosen.font_folder = optional_path(font_edit->text());
  return chosen;
}

void ConverterWindow::_start_conversion() {
  // Clicks during a run are ignored; the run button is also disabled then.
  if (thread != nullptr && thread->isRunning()) return;
  std::variant<ValidatedPaths, QString> validation = _validate_paths();
  if (const QString* message = std::get_if<QString>(&validation)) {
    _show_message(QMessageBox::Warning, "Check conversion paths", *message);
    return;
  }
  ValidatedPaths& paths = std::get<ValidatedPaths>(validation);
  // Designated initializers must follow ConversionRequest's member order.
  ConversionRequest request{.source = paths.source,
                            .output = paths.output,
                            .annotation_datasets = annotation_names(annotation_edit->text()),
                            .preserve_unmatched = preserve_check->isChecked(),
                            .archive = paths.archive,
                            .extension_settings = _extension_settings()};
  // Kept before the run so the finished view and the open buttons refer to this conversion's
  // paths.
  output_path = paths.output;
  archive_path = paths.archive;
  // A report is expected only when the extensions include it; the finished view still checks that
  // the file exists.
  report_path = writes_report(request.extension_settings)
                    ? std::optional(paths.output / report::REPORT_FILE)
                    : std::nullopt;
  // Choices are stored before the run, so a failed conversion keeps them too.
  settings.setValue("source", path_string(paths.source));
  settings.setValue("output", path_string(paths.output));
  settings.setValue("make_zip", paths.archive.has_value());
  settings.setValue("preserve_unmatched", request.preserve_unmatched);
  // Values the environment decides are not stored, so the user's own stored choice survives.
  if (!environment.list) settings.setValue("extensions", extensions_check->isChecked());
  if (environment.font_folder.empty()) {
    settings.setValue("font_folder", from_utf8(optional_path(font_edit->text())));
  }
  // Written out at once rather than left to the settings store's later flush.
  settings.sync();

  open_output->setEnabled(false);
  open_report->setEnabled(false);
  open_archive->setEnabled(false);
  table->setRowCount(0);
  details->clear();
  summary->setText("Converting saved renderers...");
  _run_background(
      [conversion = conversion, request = std::move(request)] {
        return QVariant::fromValue(conversion(request));
      },
      [this](const QVariant& result) { _conversion_finished(result.value<Manifest>()); });
}

void ConverterWindow::_run_background(std::function<QVariant()> function,
                                      std::function<void(const QVariant&)> callback) {
  run_button->setEnabled(false);
  // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
  progress->setRange(0, 0);
  progress->show();
  // The thread is parented to the window; the worker gets no parent, since Qt cannot move an
  // object with a parent to another thread.
  thread = new QThread(this);
  worker = new TaskWorker(std::move(function));
  worker->moveToThread(thread);
  // Reset so nothing left from an earlier run reaches the new callback.
  task_result = QVariant();
  task_succeeded = false;
  connect(thread, &QThread::started, worker, &TaskWorker::run);
  // These connections cross threads and are queued, so both slots run on the window's thread.
  connect(worker, &TaskWorker::finished, this, &ConverterWindow::_task_completed);
  connect(worker, &TaskWorker::failed, this, &ConverterWindow::_conversion_failed);
  // Either outcome ends the thread's event loop, which leads to its finished signal.
  connect(worker, &TaskWorker::finished, thread, &QThread::quit);
  connect(worker, &TaskWorker::failed, thread, &QThread::quit);
  // The worker is deleted once its thread has stopped.
  connect(thread, &QThread::finished, worker, &QObject::deleteLater);
  connect(thread, &QThread::finished, this,
          [this, callback = std::move(callback)] { _background_stopped(callback); });
  thread->start();
}

void ConverterWindow::_task_completed(const QVariant& result) {
  // Only stored; the result is handed on after the thread has stopped, so the thread is torn down
  // before the results are shown.
  task_result = result;
  task_succeeded = true;
}

// task_succeeded stays false, so when the thread stops the controls are restored but no callback
// runs.
void ConverterWindow::_conversion_failed(const QString& message) {
  progress->hide();
  summary->setText("Conversion failed. Check the error and try again.");
  _show_message(QMessageBox::Critical, "Conversion failed", message);
}

void ConverterWindow::_background_stopped(const std::function<void(const QVariant&)>& callback) {
  // Both members are cleared before the callback, so nothing from this run is left for the next.
  QVariant result = std::exchange(task_result, QVariant());
  bool succeeded = std::exchange(task_succeeded, false);
  // Runs before the callback, so the window is already idle when the results appear.
  _thread_finished();
  if (succeeded) callback(result);
}

void ConverterWindow::_thread_finished() {
  run_button->setEnabled(true);
  progress->hide();
  // The thread has emitted finished but may not have returned yet: destroying a QThread
  // before that aborts the process.
  thread->wait();
  // Deleted later rather than at once, as this runs from a signal of that same thread object.
  thread->deleteLater();
  // Null marks the window idle for _start_conversion, closeEvent and the destructor.
  thread = nullptr;
  worker = nullptr;
}

void ConverterWindow::_conversion_finished(const Manifest& result) {
  // Kept so _show_details can look up an entry by its row.
  manifest = result;
  // Rows are created first; setItem then takes ownership of each new item.
  table->setRowCount(static_cast<int>(manifest.size()));
  std::size_t converted = 0;
  for (std::size_t i = 0; i < manifest.size(); ++i) {
    const ManifestEntry& entry = manifest[i];
    QString status = entry_status(entry);
    const json::Array* warnings = entry_warnings(entry);
    auto* status_item = new QTableWidgetItem(status);
    // Any status other than "converted" counts as needing review: 7 entries with 5 converted read
    // "5 SLD styles created; 2 layer(s) need review".
    bool is_converted = status == "converted";
    status_item->setForeground(QColor(is_converted ? CONVERTED_COLOUR : REVIEW_COLOUR));
    if (is_converted) ++converted;
    int row = static_cast<int>(i);
    table->setItem(row, 0, new QTableWidgetItem(entry_text(entry, "dataset")));
    table->setItem(row, 1, status_item);
    table->setItem(row, 2, new QTableWidgetItem(entry_text(entry, "file")));
    // An entry without a warnings array shows 0.
    table->setItem(row, 3, new QTableWidgetItem(QString::number(warnings ? warnings->size() : 0)));
  }
  summary->setText(
      QString("Finished: %1 SLD styles created; %2 layer(s) need review. Manifest: %3")
          .arg(converted)
          .arg(manifest.size() - converted)
          .arg(from_utf8(join_path(output_path ? output_path->native() : ".", "manifest.json"))));
  open_output->setEnabled(true);
  std::error_code error;
  // Enabled only when a report was expected and the file is really there.
  open_report->setEnabled(report_path && fs::is_regular_file(*report_path, error));
  // Enabled when a package was asked for; _open_archive checks on click that the file exists.
  open_archive->setEnabled(archive_path.has_value());
  // Selecting the first row emits currentCellChanged, so the details show the first entry.
  if (!manifest.empty()) table->selectRow(0);
  progress->hide();
}

void ConverterWindow::_show_details(int row, int, int, int) {
  // A row of -1, as when no cell is current, or a row beyond the manifest clears the details.
  if (row < 0 || static_cast<std::size_t>(row) >= manifest.size()) {
    details->clear();
    return;
  }
  const ManifestEntry& entry = manifest[static_cast<std::size_t>(row)];
  QStringList lines{"Dataset: " + entry_text(entry, "dataset"), "Status: " + entry_status(entry),
                    "Origin: " + entry_text(entry, "origin")};
  if (const json::Array* warnings = entry_warnings(entry)) {
    for (const json::Value& warning : *warnings) {
      // Warnings that are not text are skipped.
      if (warning.is_text()) lines.append("Warning: " + from_utf8(warning.text()));
    }
  }
  details->setPlainText(lines.join('\n'));
}

void ConverterWindow::_open_output() {
  if (output_path) open_with_desktop(*output_path);
}

void ConverterWindow::_open_report() {
  std::error_code error;
  // Checked again on click, since the file may have been removed after the run.
  if (report_path && fs::is_regular_file(*report_path, error)) open_with_desktop(*report_path);
}

void ConverterWindow::_open_archive() {
  std::error_code error;
  if (archive_path && fs::is_regular_file(*archive_path, error)) open_with_desktop(*archive_path);
}

void ConverterWindow::_show_message(QMessageBox::Icon icon, const QString& title,
                                    const QString& text) {
  // Shown with open(), not exec(): the box is modal for the window, yet the window's queued
  // signals keep arriving and nothing waits for the user.
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, this);
  // Nothing keeps the pointer, so the box deletes itself once closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void ConverterWindow::closeEvent(QCloseEvent* event) {
  if (thread != nullptr && thread->isRunning()) {
    _show_message(QMessageBox::Information, "Conversion running",
                  "Wait for conversion to finish before closing this window.");
    // Ignoring the event keeps the window open; the message box tells the user why.
    event->ignore();
    return;
  }
  event->accept();
}

int main(int& argc, char** argv) {
  // QApplication keeps a reference to argc, so argc is taken by reference and must outlive the
  // application.
  QApplication application(argc, argv);
  apply_theme(application);
  // Built after the theme is applied to the application.
  ConverterWindow window;
  window.show();
  return application.exec();
}

}  // namespace stylvane::desktop

// C linkage keeps this name unmangled, so it can be found by name at run time.
extern "C" int stylvane_qt_gui_main(int argc, char** argv) {
  return stylvane::desktop::main(argc, argv);
}
