#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "_qt_gui.hpp"

using stylvane::ConversionRequest;
using stylvane::Manifest;
using stylvane::ManifestEntry;
using stylvane::desktop::ConverterWindow;
using stylvane::desktop::TaskWorker;
namespace fs = std::filesystem;

namespace {

constexpr const char* READY = "Ready - choose an APRX project or LYRX layer file to begin.";
constexpr int RUN_TIMEOUT_MS = 120000;

struct Message {
  QMessageBox::Icon icon;
  QString title;
  QString text;
};

// Takes the message boxes the window shows, in the order they were opened, and closes them.
std::vector<Message> take_messages(ConverterWindow& window) {
  std::vector<Message> messages;
  for (QMessageBox* box : window.findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
    messages.push_back({box->icon(), box->windowTitle(), box->text()});
    delete box;
  }
  return messages;
}

void write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

ManifestEntry entry(std::vector<std::pair<const char*, stylvane::json::Value>> members) {
  ManifestEntry object = stylvane::json::Object{};
  for (auto& [key, value] : members) object.set(key, std::move(value));
  return object;
}

// Records the requests of a window's conversions and answers each with `result`.
struct Recorder {
  std::mutex mutex;
  std::vector<ConversionRequest> requests;
  Manifest result;

  void install(ConverterWindow& window) {
    window.conversion = [this](const ConversionRequest& request) {
      std::lock_guard lock(mutex);
      requests.push_back(request);
      return result;
    };
  }
};

bool wait_until_idle(ConverterWindow& window) {
  return QTest::qWaitFor([&] { return window.thread == nullptr; }, RUN_TIMEOUT_MS);
}

// Receives what the window hands to the desktop's default application.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QSettings store("quorvex", "quorvex");
    store.clear();
    store.sync();
    qunsetenv("STYLVANE_EXTENSIONS");
    qunsetenv("STYLVANE_FONT_PATH");
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
  }

  void cleanup() { QDir::setCurrent(start_folder_); }

  void first_start_shows_the_defaults() {
    ConverterWindow window;
    window.show();
    QCOMPARE(window.windowTitle(), QString("Stylvane"));
    QCOMPARE(window.size(), QSize(1050, 780));
    QCOMPARE(window.minimumSize(), QSize(760, 620));
    QCOMPARE(window.source_type->currentText(), QString("APRX project"));
    QCOMPARE(window.source_edit->text(), QString());
    QCOMPARE(window.source_edit->placeholderText(), QString("Select an .aprx project file"));
    QCOMPARE(window.output_edit->text(), QString());
    QCOMPARE(window.output_edit->placeholderText(),
             QString("Choose a folder for SLD files and the manifest"));
    QVERIFY(window.archive_check->isChecked());
    QVERIFY(!window.preserve_check->isChecked());
    QVERIFY(!window.extensions_check->isChecked());
    QVERIFY(window.extensions_check->isEnabled());
    QCOMPARE(window.font_edit->text(), QString());
    QVERIFY(!window.font_edit->isEnabled());
    QCOMPARE(window.annotation_edit->text(), QString());
    QVERIFY(window.annotation_edit->isEnabled());
    QCOMPARE(window.summary->text(), QString(READY));
    QCOMPARE(window.table->rowCount(), 0);
    QCOMPARE(window.table->columnCount(), 4);
    QVERIFY(!window.open_output->isEnabled());
    QVERIFY(!window.open_report->isEnabled());
    QVERIFY(!window.open_archive->isEnabled());
    QVERIFY(window.run_button->isEnabled());
    QVERIFY(!window.progress->isVisible());
    QVERIFY(window.thread == nullptr && window.worker == nullptr);
    QVERIFY(window.manifest.empty());
    QVERIFY(!window.output_path && !window.archive_path);
  }

  void restores_the_stored_choices_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QVariant>("output");
    QTest::addColumn<bool>("make_zip");
    QTest::addColumn<bool>("preserve");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("shown_output");
    QTest::newRow("layer file in mixed case")
        << "/data/Roads.LyRx" << QVariant("/data/out") << false << true << "LYRX layer file"
        << "Select a .lyrx layer file"
        << "/data/out";
    QTest::newRow("project, output stored empty")
        << "/data/city.aprx" << QVariant("") << true << false << "APRX project"
        << "Select an .aprx project file"
        << "";
    QTest::newRow("project, output absent")
        << "/data/city.aprx" << QVariant() << true << false << "APRX project"
        << "Select an .aprx project file"
        << "";
    QTest::newRow("other suffix") << "/data/roads.shp" << QVariant("x") << true << true
                                  << "APRX project"
                                  << "Select an .aprx project file"
                                  << "x";
    QTest::newRow("no suffix") << "/data/.lyrx" << QVariant("x") << false << false << "APRX project"
                               << "Select an .aprx project file"
                               << "x";
  }

  void restores_the_stored_choices() {
    QFETCH(QString, source);
    QFETCH(QVariant, output);
    QFETCH(bool, make_zip);
    QFETCH(bool, preserve);
    {
      QSettings store("quorvex", "quorvex");
      store.setValue("source", source);
      if (output.isValid()) store.setValue("output", output);
      store.setValue("make_zip", make_zip);
      store.setValue("preserve_unmatched", preserve);
    }
    ConverterWindow window;
    QCOMPARE(window.source_edit->text(), source);
    QTEST(window.source_type->currentText(), "type");
    QTEST(window.source_edit->placeholderText(), "placeholder");
    QTEST(window.output_edit->text(), "shown_output");
    QCOMPARE(window.archive_check->isChecked(), make_zip);
    QCOMPARE(window.preserve_check->isChecked(), preserve);
  }

  void unreadable_store_gives_the_defaults() {
    QString file = QSettings("quorvex", "quorvex").fileName();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));  // a folder where the store's file should be
    ConverterWindow window;
    QVERIFY(QDir(file).removeRecursively());
    QCOMPARE(window.source_edit->text(), QString());
    QCOMPARE(window.output_edit->text(), QString());
    QVERIFY(window.archive_check->isChecked());
    QVERIFY(!window.preserve_check->isChecked());
  }

  void widget_tree_has_its_names_texts_and_sizes() {
    ConverterWindow window;
    QWidget* root = window.centralWidget();
    QCOMPARE(root->objectName(), QString("appRoot"));
    auto* root_layout = qobject_cast<QVBoxLayout*>(root->layout());
    QVERIFY(root_layout);
    QCOMPARE(root_layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(root_layout->spacing(), 0);
    QCOMPARE(root_layout->count(), 2);

    QWidget* hero = root_layout->itemAt(0)->widget();
    QCOMPARE(hero->objectName(), QString("hero"));
    QCOMPARE(hero->layout()->contentsMargins(), QMargins(26, 20, 26, 22));
    QCOMPARE(hero->layout()->spacing(), 18);
    auto* emblem = hero->findChild<QLabel*>("emblem");
    QCOMPARE(emblem->text(), QString("GIS"));
    QCOMPARE(emblem->alignment(), Qt::AlignCenter);
    QCOMPARE(emblem->minimumSize(), QSize(62, 62));
    QCOMPARE(emblem->maximumSize(), QSize(62, 62));
    QCOMPARE(hero->findChild<QLabel*>("eyebrow")->text(), QString("STYLVANE"));
    QCOMPARE(hero->findChild<QLabel*>("title")->text(), QString("Stylvane"));
    auto* description = hero->findChild<QLabel*>("heroDescription");
    QCOMPARE(description->text(),
             QString("Convert .aprx projects and .lyrx layer styles into portable GeoServer SLD "
                     "files."));
    QVERIFY(description->wordWrap());

    auto* scroll = qobject_cast<QScrollArea*>(root_layout->itemAt(1)->widget());
    QVERIFY(scroll);
    QCOMPARE(root_layout->stretch(1), 1);
    QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
    QVERIFY(scroll->widgetResizable());
    QWidget* body = scroll->widget();
    QCOMPARE(body->objectName(), QString("body"));
    QCOMPARE(body->layout()->contentsMargins(), QMargins(26, 18, 26, 18));
    QCOMPARE(body->layout()->spacing(), 11);

    auto* card = body->findChild<QGroupBox*>("inputsCard");
    QCOMPARE(card->title(), QString("01  SOURCE / OUTPUT"));
    auto* form = qobject_cast<QFormLayout*>(card->layout());
    QVERIFY(form);
    QCOMPARE(form->contentsMargins(), QMargins(22, 28, 22, 14));
    QCOMPARE(form->horizontalSpacing(), 20);
    QCOMPARE(form->verticalSpacing(), 11);
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::ExpandingFieldsGrow);
    const QStringList labels{"Input type", "Source file",         "Output folder",
                             "",           "Annotation datasets", "",
                             "",           "Font folder"};
    QCOMPARE(form->rowCount(), labels.size());
    for (int row = 0; row < form->rowCount(); ++row) {
      QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
      QCOMPARE(label ? qobject_cast<QLabel*>(label->widget())->text() : QString(), labels[row]);
    }
    QCOMPARE(form->itemAt(0, QFormLayout::FieldRole)->widget(), window.source_type);
    QCOMPARE(form->itemAt(3, QFormLayout::FieldRole)->widget(), window.archive_check);
    QCOMPARE(form->itemAt(4, QFormLayout::FieldRole)->widget(), window.annotation_edit);
    QCOMPARE(form->itemAt(5, QFormLayout::FieldRole)->widget(), window.preserve_check);
    QCOMPARE(form->itemAt(6, QFormLayout::FieldRole)->widget(), window.extensions_check);
    QCOMPARE(window.source_type->count(), 2);
    QCOMPARE(window.source_type->itemText(0), QString("APRX project"));
    QCOMPARE(window.source_type->itemData(0).toString(), QString(".aprx"));
    QCOMPARE(window.source_type->itemText(1), QString("LYRX layer file"));
    QCOMPARE(window.source_type->itemData(1).toString(), QString(".lyrx"));
    QCOMPARE(window.source_type->minimumWidth(), 220);
    // The style sheet's combo box rule may raise the minimum height further.
    QVERIFY(window.source_type->minimumHeight() >= 38);
    const std::vector<std::pair<int, QLineEdit*>> path_rows{
        {1, window.source_edit}, {2, window.output_edit}, {7, window.font_edit}};
    for (const auto& [row, edit] : path_rows) {
      QWidget* path_row = form->itemAt(row, QFormLayout::FieldRole)->widget();
      QCOMPARE(path_row->minimumHeight(), 40);
      auto* layout = qobject_cast<QHBoxLayout*>(path_row->layout());
      QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
      QCOMPARE(layout->spacing(), 8);
      QCOMPARE(layout->itemAt(0)->widget(), edit);
      QCOMPARE(layout->stretch(0), 1);
      QCOMPARE(layout->itemAt(0)->widget()->minimumHeight(), 38);
      auto* button = qobject_cast<QPushButton*>(layout->itemAt(1)->widget());
      QCOMPARE(button->objectName(), QString("browseButton"));
      QCOMPARE(button->text(), QString("Browse..."));
      QCOMPARE(button->minimumSize(), QSize(94, 38));
      QCOMPARE(layout->stretch(1), 0);
    }
    QCOMPARE(window.archive_check->text(), QString("Create ZIP package in the output folder"));
    QCOMPARE(window.archive_check->toolTip(),
             QString("The package is named after the output folder."));
    QCOMPARE(window.archive_check->minimumHeight(), 26);
    QCOMPARE(window.annotation_edit->minimumHeight(), 38);
    QCOMPARE(window.annotation_edit->placeholderText(),
             QString("Optional, comma-separated dataset names"));
    QCOMPARE(window.preserve_check->text(),
             QString("Keep existing styles when a layer has no saved renderer"));
    QCOMPARE(window.preserve_check->minimumHeight(), 26);
    QCOMPARE(window.extensions_check->text(),
             QString("Go beyond the standard output (font markers, hatches, label expressions, "
                     "...)"));
    QCOMPARE(window.extensions_check->minimumHeight(), 26);
    QCOMPARE(window.font_edit->placeholderText(),
             QString("Optional: a folder of symbol fonts, e.g. the fonts folder of an ArcGIS Pro "
                     "installation"));
    QCOMPARE(window.font_edit->toolTip(),
             QString("Searched for the fonts of character markers before the fonts installed "
                     "here."));

    auto* body_layout = qobject_cast<QVBoxLayout*>(body->layout());
    QCOMPARE(body_layout->count(), 7);
    QCOMPARE(body_layout->itemAt(0)->widget(), card);
    QLayout* controls = body_layout->itemAt(1)->layout();
    QCOMPARE(controls->spacing(), 14);
    QCOMPARE(controls->itemAt(0)->widget(), window.progress);
    QCOMPARE(qobject_cast<QHBoxLayout*>(controls)->stretch(0), 1);
    QVERIFY(!window.progress->isTextVisible());
    QCOMPARE(controls->itemAt(1)->widget(), window.run_button);
    QCOMPARE(window.run_button->text(), QString("Convert to SLD"));
    QCOMPARE(window.run_button->objectName(), QString("primaryButton"));
    QCOMPARE(window.run_button->minimumSize(), QSize(190, 40));
    QLayout* header_row = body_layout->itemAt(2)->layout();
    auto* section = qobject_cast<QLabel*>(header_row->itemAt(0)->widget());
    QCOMPARE(section->text(), QString("02  CONVERSION RESULTS"));
    QCOMPARE(section->objectName(), QString("sectionTitle"));
    QVERIFY(header_row->itemAt(1)->spacerItem());
    QCOMPARE(body_layout->itemAt(3)->widget(), window.summary);
    QCOMPARE(window.summary->objectName(), QString("summary"));
    QVERIFY(window.summary->wordWrap());
    QCOMPARE(body_layout->itemAt(4)->widget(), window.table);
    QCOMPARE(body_layout->stretch(4), 1);
    QCOMPARE(body_layout->itemAt(5)->widget(), window.details);
    QVERIFY(window.details->isReadOnly());
    QCOMPARE(window.details->placeholderText(),
             QString("Select a layer to read its conversion details."));
    QCOMPARE(window.details->maximumHeight(), 76);
    QLayout* actions = body_layout->itemAt(6)->layout();
    QVERIFY(actions->itemAt(0)->spacerItem());
    QCOMPARE(actions->itemAt(1)->widget(), window.open_output);
    QCOMPARE(actions->itemAt(2)->widget(), window.open_report);
    QCOMPARE(actions->itemAt(3)->widget(), window.open_archive);
    QCOMPARE(window.open_output->text(), QString("Open output folder"));
    QCOMPARE(window.open_report->text(), QString("Open report"));
    QCOMPARE(window.open_archive->text(), QString("Open ZIP package"));

    QTableWidget* table = window.table;
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column) {
      headers << table->horizontalHeaderItem(column)->text();
    }
    QCOMPARE(headers, QStringList({"Dataset", "Status", "SLD file", "Warnings"}));
    QHeaderView* header = table->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::ResizeToContents);
    QCOMPARE(header->sectionResizeMode(2), QHeaderView::Stretch);
    QCOMPARE(header->sectionResizeMode(3), QHeaderView::ResizeToContents);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->alternatingRowColors());
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 34);
    QVERIFY(!table->showGrid());
  }

  void small_window_scrolls_its_body_below_the_banner() {
    ConverterWindow window;
    window.show();
    window.resize(300, 200);
    QCOMPARE(window.size(), QSize(760, 620));
    auto* scroll = window.centralWidget()->findChild<QScrollArea*>();
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QCOMPARE(window.centralWidget()->findChild<QWidget*>("hero")->parentWidget(),
             window.centralWidget());
  }

  void style_sheet_has_its_rules_in_order() {
    const std::vector<std::pair<QString, QString>> expected{
        {"QWidget#appRoot, QWidget#body, QMainWindow", "background: #f2f6f7; color: #183642;"},
        {"QWidget#hero", "background: #0b2935;"},
        {"QLabel#emblem",
         "background: #0ca49e; color: white; border: 1px solid #45c9c0; border-radius: 12px; "
         "font-size: 20px; font-weight: 800;"},
        {"QLabel#eyebrow",
         "color: #73ddd2; font-size: 10px; font-weight: 700; letter-spacing: 2px;"},
        {"QLabel#title", "color: white; font-size: 23px; font-weight: 700;"},
        {"QLabel#heroDescription", "color: #bdd6db; font-size: 12px;"},
        {"QLabel", "color: #244653;"},
        {"QLabel#sectionTitle",
         "color: #193d49; font-size: 12px; font-weight: 800; letter-spacing: 1px;"},
        {"QLabel#summary",
         "color: #42616d; background: #e8f2f2; border-left: 3px solid #0ca49e; border-radius: "
         "3px; padding: 10px 13px;"},
        {"QGroupBox#inputsCard",
         "color: #193d49; font-size: 12px; font-weight: 800; background: white; border: 1px "
         "solid #d3e0e2; border-radius: 10px; margin-top: 14px;"},
        {"QGroupBox#inputsCard::title",
         "subcontrol-origin: margin; left: 16px; padding: 0 7px; background: #f2f6f7; color: "
         "#193d49;"},
        {"QLineEdit, QComboBox, QTextEdit, QTableWidget",
         "color: #183642; background: white; border: 1px solid #c9d9dc; border-radius: 6px; "
         "padding: 7px; selection-background-color: #d3f3ef; selection-color: #123b44;"},
        {"QLineEdit:focus, QComboBox:focus, QTextEdit:focus", "border: 2px solid #0ca49e;"},
        {"QLineEdit:disabled", "background: #edf2f3; color: #849ba2;"},
        {"QComboBox", "min-height: 24px; padding-right: 22px;"},
        {"QComboBox QAbstractItemView",
         "background: white; color: #183642; selection-background-color: #d3f3ef;"},
        {"QCheckBox", "color: #2d4b57; spacing: 8px;"},
        {"QCheckBox::indicator", "width: 17px; height: 17px;"},
        {"QPushButton",
         "color: #17404a; background: #edf4f5; border: 1px solid #bdd2d6; border-radius: 6px; "
         "padding: 8px 14px; font-weight: 600;"},
        {"QPushButton:hover", "background: #dceced; border-color: #72b9b8;"},
        {"QPushButton:disabled", "color: #91a5aa; background: #eef2f3; border-color: #dce5e7;"},
        {"QPushButton#browseButton",
         "color: #ffffff; background: #275b67; border: 1px solid #275b67;"},
        {"QPushButton#browseButton:hover", "background: #154652;"},
        {"QPushButton#primaryButton",
         "color: white; background: #087f89; border: 1px solid #087f89; padding: 10px 20px; "
         "font-weight: 700;"},
        {"QPushButton#primaryButton:hover", "background: #056e77;"},
        {"QPushButton#primaryButton:disabled", "background: #8cb9bd; border-color: #8cb9bd;"},
        {"QTableWidget",
         "border-radius: 8px; padding: 0; alternate-background-color: #f7fafb; gridline-color: "
         "transparent;"},
        {"QTableWidget::item", "padding: 5px 8px;"},
        {"QTableWidget::item:selected", "background: #d3f3ef; color: #173e47;"},
        {"QHeaderView::section",
         "color: #dff4f2; background: #173d49; border: 0; padding: 9px 10px; font-weight: 700;"},
        {"QProgressBar", "background: #dce8e9; border: 0; border-radius: 4px; height: 7px;"},
        {"QProgressBar::chunk", "background: #0ca49e; border-radius: 4px;"},
    };
    ConverterWindow window;
    const QString sheet = window.styleSheet();
    static const QRegularExpression rule(R"(\s*([^{}]+?)\s*\{\s*([^{}]*?)\s*\})");
    std::vector<std::pair<QString, QString>> rules;
    qsizetype end = 0;
    for (auto match = rule.match(sheet); match.hasMatch();
         match = rule.match(sheet, match.capturedEnd())) {
      QCOMPARE(match.capturedStart(), end);
      rules.emplace_back(match.captured(1), match.captured(2));
      end = match.capturedEnd();
    }
    QCOMPARE(sheet.mid(end).trimmed(), QString());
    QCOMPARE(rules.size(), expected.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
      QCOMPARE(rules[i].first, expected[i].first);
      QCOMPARE(rules[i].second, expected[i].second);
    }
    // Qt accepts every rule: a sheet it cannot parse leaves the labels without the colour.
    window.show();
    auto* emblem = window.findChild<QLabel*>("emblem");
    QCOMPARE(emblem->palette().color(QPalette::WindowText), QColor("white"));
    QCOMPARE(window.summary->palette().color(QPalette::WindowText), QColor("#42616d"));
  }

  void theme_sets_fusion_and_the_palette_in_every_group() {
    const std::vector<std::pair<QPalette::ColorRole, QColor>> colours{
        {QPalette::Window, "#f2f6f7"},
        {QPalette::WindowText, "#183642"},
        {QPalette::Base, "#ffffff"},
        {QPalette::AlternateBase, "#f7fafb"},
        {QPalette::Text, "#183642"},
        {QPalette::Button, "#edf4f5"},
        {QPalette::ButtonText, "#17404a"},
        {QPalette::Highlight, "#d3f3ef"},
        {QPalette::HighlightedText, "#123b44"},
        {QPalette::PlaceholderText, "#7a969f"},
    };
    QCOMPARE(QApplication::style()->name(), QString("fusion"));
    const QPalette palette = QApplication::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      for (const auto& [role, colour] : colours) {
        QCOMPARE(palette.color(group, role), colour);
      }
    }
    // Roles the theme leaves alone keep Fusion's standard colours.
    QCOMPARE(palette.color(QPalette::Active, QPalette::Dark),
             QApplication::style()->standardPalette().color(QPalette::Active, QPalette::Dark));
  }

  void annotation_names_are_split_trimmed_and_unique_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("mixed separators") << " Roads_Anno; Parcels ,Roads_Anno,,roads_anno "
                                      << QStringList{"Roads_Anno", "Parcels", "roads_anno"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("separators and blanks") << " ; ,\t, ;" << QStringList{};
    QTest::newRow("wide white space")
        << QString::fromUtf8("\u3000Parcels\u00a0;\u2028Parcels") << QStringList{"Parcels"};
  }

  void annotation_names_are_split_trimmed_and_unique() {
    QFETCH(QString, field);
    ConverterWindow window;
    Recorder recorder;
    recorder.install(window);
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("out"));
    window.annotation_edit->setText(field);
    window._start_conversion();
    QVERIFY(wait_until_idle(window));
    QCOMPARE(recorder.requests.size(), std::size_t{1});
    QStringList names;
    for (const std::string& name : recorder.requests[0].annotation_datasets) {
      names << QString::fromStdString(name);
    }
    QTEST(names, "names");
  }

  void output_suggestion_is_made_once_from_the_source() {
    ConverterWindow window;
    window.show();
    QTest::keyClicks(window.source_edit, "/data/city.aprx");
    QCOMPARE(window.output_edit->text(), QString("/-styles"));
    QCOMPARE(window.source_type->currentText(), QString("APRX project"));

    const std::vector<std::pair<QString, QString>> pasted{
        {"/data/city.aprx", "/data/city-styles"},
        {"city.aprx", "city-styles"},
        {" /data/parcels.2024.lyrx ", "/data/parcels.2024-styles"},
        {"~/maps//city.aprx", "~/maps/city-styles"},
    };
    for (const auto& [source, output] : pasted) {
      window.source_edit->clear();
      window.output_edit->clear();
      window.source_edit->setText(source);
      QCOMPARE(window.output_edit->text(), output);
    }
    QCOMPARE(window.source_type->currentText(), QString("APRX project"));
    window.source_edit->setText("/data/parcels.2024.LYRX");
    QCOMPARE(window.source_type->currentText(), QString("LYRX layer file"));
    QCOMPARE(window.source_edit->placeholderText(), QString("Select a .lyrx layer file"));
    QCOMPARE(window.output_edit->text(), QString("~/maps/city-styles"));
  }

  void browsing_chooses_source_and_output_with_dialogs() {
    QString source = path("parcels.lyrx");
    write_file(source, "{}");
    ConverterWindow window;
    window.show();
    window.source_type->setCurrentIndex(1);
    QString title;
    QStringList filters;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      title = dialog->windowTitle();
      filters = dialog->nameFilters();
      dialog->selectFile(source);
      static_cast<QDialog*>(dialog)->accept();
    });
    window._browse_source();
    QCOMPARE(title, QString("Select source file"));
    QCOMPARE(filters, QStringList{"LYRX layer files (*.lyrx)"});
    QCOMPARE(window.source_edit->text(), source);
    QCOMPARE(window.output_edit->text(), path("parcels-styles"));

    QTimer::singleShot(0, [] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        static_cast<QDialog*>(dialog)->reject();
      }
    });
    window._browse_source();
    QCOMPARE(window.source_edit->text(), source);

    QVERIFY(QDir(work_->path()).mkpath("chosen"));
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      title = dialog->windowTitle();
      dialog->selectFile(path("chosen"));
      static_cast<QDialog*>(dialog)->accept();
    });
    window._browse_output();
    QCOMPARE(title, QString("Select output folder"));
    QCOMPARE(window.output_edit->text(), path("chosen"));
  }

  void validation_refuses_bad_paths_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    QTest::newRow("layer file with the project type chosen")
        << 0 << "roads.lyrx"
        << "out"
        << "Select an existing .aprx file for the chosen input type.";
    QTest::newRow("empty source, project type")
        << 0 << "  "
        << "out"
        << "Select an existing .aprx file for the chosen input type.";
    QTest::newRow("empty source, layer file type")
        << 1 << ""
        << "out"
        << "Select an existing .lyrx file for the chosen input type.";
    QTest::newRow("folder named like a project")
        << 0 << "city.aprx"
        << "out"
        << "Select an existing .aprx file for the chosen input type.";
    QTest::newRow("missing file") << 1 << "gone.lyrx"
                                  << "out"
                                  << "Select an existing .lyrx file for the chosen input type.";
    QTest::newRow("blank output") << 1 << "roads.lyrx"
                                  << " \t"
                                  << "Choose an output folder.";
    QTest::newRow("output is a file") << 1 << "roads.lyrx"
                                      << "roads.lyrx"
                                      << "The output path must be a folder.";
  }

  void validation_refuses_bad_paths() {
    QFETCH(int, type);
    QFETCH(QString, source);
    QFETCH(QString, output);
    write_file(path("roads.lyrx"), "{}");
    QVERIFY(QDir(work_->path()).mkpath("city.aprx"));
    QDir::setCurrent(work_->path());
    ConverterWindow window;
    window.show();
    Recorder recorder;
    recorder.install(window);
    window.source_edit->setText(source);
    window.source_type->setCurrentIndex(type);
    window.output_edit->setText(output);
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    std::vector<Message> messages = take_messages(window);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Warning);
    QCOMPARE(messages[0].title, QString("Check conversion paths"));
    QTEST(messages[0].text, "message");
    QCOMPARE(window.summary->text(), QString(READY));
    QVERIFY(window.thread == nullptr);
    QVERIFY(recorder.requests.empty());
    QVERIFY(!window.output_path);
    QVERIFY(!QSettings("quorvex", "quorvex").contains("source"));
  }

  void start_fixes_paths_package_and_settings_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("make_zip");
    QTest::addColumn<QString>("expected_output");
    QTest::addColumn<QString>("expected_archive");
    const QString home = QDir::homePath();
    QTest::newRow("root") << "/" << true << "/"
                          << "/styles.zip";
    QTest::newRow("home") << " ~/out/ " << true << home + "/out" << home + "/out/out.zip";
    QTest::newRow("home alone") << "~" << true << home
                                << home + "/" + QDir(home).dirName() + ".zip";
    QTest::newRow("named user") << "~root//styles/./x" << false << "/root/styles/x"
                                << "";
    QTest::newRow("unknown user") << "~no_such_user_here/x" << true << "~no_such_user_here/x"
                                  << "~no_such_user_here/x/x.zip";
    QTest::newRow("current folder") << "." << true << "."
                                    << "styles.zip";
    QTest::newRow("parent folder") << "a/.." << true << "a/.."
                                   << "a/../styles.zip";
    QTest::newRow("relative, no package") << "out" << false << "out"
                                          << "";
  }

  void start_fixes_paths_package_and_settings() {
    QFETCH(QString, output);
    QFETCH(bool, make_zip);
    QFETCH(QString, expected_output);
    QFETCH(QString, expected_archive);
    ConverterWindow window;
    Recorder recorder;
    recorder.install(window);
    window.source_edit->setText("  " + QString(STYLVANE_SOURCE_DIR) + "//examples/./roads.lyrx/ ");
    window.output_edit->setText(output);
    window.archive_check->setChecked(make_zip);
    window.preserve_check->setChecked(true);
    window._start_conversion();
    QVERIFY(take_messages(window).empty());
    QVERIFY(wait_until_idle(window));
    QCOMPARE(recorder.requests.size(), std::size_t{1});
    const ConversionRequest& request = recorder.requests[0];
    QCOMPARE(QString::fromStdString(request.source.native()), example("roads.lyrx"));
    QCOMPARE(QString::fromStdString(request.output.native()), expected_output);
    QCOMPARE(request.archive ? QString::fromStdString(request.archive->native()) : QString(),
             expected_archive);
    QVERIFY(request.preserve_unmatched);
    QCOMPARE(window.output_path->native(), request.output.native());
    QVERIFY(window.archive_path == request.archive);
    QSettings store("quorvex", "quorvex");
    QCOMPARE(store.value("source").toString(), example("roads.lyrx"));
    QCOMPARE(store.value("output").toString(), expected_output);
    QCOMPARE(store.value("make_zip").toBool(), make_zip);
    QCOMPARE(store.value("preserve_unmatched").toBool(), true);
  }

  void results_show_each_entry_data() {
    QTest::addColumn<bool>("with_entries");
    QTest::newRow("four entries") << true;
    QTest::newRow("no entries") << false;
  }

  void results_show_each_entry() {
    QFETCH(bool, with_entries);
    ConverterWindow window;
    window.show();
    Recorder recorder;
    if (with_entries) {
      using stylvane::json::Array;
      recorder.result = {
          entry({{"dataset", "Roads"},
                 {"status", "converted"},
                 {"file", "roads.sld"},
                 {"origin", "ArcGIS Pro 2D renderer"},
                 {"warnings", Array{"Dashes simplified", "Halo dropped"}}}),
          entry({{"dataset", "Parcels"}, {"status", "skipped"}, {"file", nullptr}}),
          entry({{"dataset", "Hillshade"},
                 {"status", "unsupported"},
                 {"file", ""},
                 {"origin", "Raster"},
                 {"warnings", Array{"Unsupported renderer: CIMRasterStretchColorizer"}}}),
          entry({{"dataset", "Streets"}, {"file", "streets.sld"}}),
      };
    }
    recorder.install(window);
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("city-styles"));
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    QVERIFY(take_messages(window).empty());
    QVERIFY(window.run_button->isEnabled());
    QVERIFY(!window.progress->isVisible());
    QVERIFY(window.open_output->isEnabled());
    QVERIFY(window.open_archive->isEnabled());
    const QString manifest_path = path("city-styles/manifest.json");
    if (!with_entries) {
      QCOMPARE(
          window.summary->text(),
          "Finished: 0 SLD styles created; 0 layer(s) need review. Manifest: " + manifest_path);
      QCOMPARE(window.table->rowCount(), 0);
      QCOMPARE(window.table->currentRow(), -1);
      QCOMPARE(window.details->toPlainText(), QString());
      return;
    }
    QCOMPARE(window.summary->text(),
             "Finished: 2 SLD styles created; 2 layer(s) need review. Manifest: " + manifest_path);
    const std::vector<QStringList> rows{
        {"Roads", "converted", "roads.sld", "2"},
        {"Parcels", "skipped", "", "0"},
        {"Hillshade", "unsupported", "", "1"},
        {"Streets", "converted", "streets.sld", "0"},
    };
    QCOMPARE(window.table->rowCount(), static_cast<int>(rows.size()));
    for (int row = 0; row < window.table->rowCount(); ++row) {
      for (int column = 0; column < 4; ++column) {
        QCOMPARE(window.table->item(row, column)->text(), rows[row][column]);
      }
      QColor colour(rows[row][1] == "converted" ? "#16744a" : "#a35412");
      QCOMPARE(window.table->item(row, 1)->foreground().color(), colour);
    }
    QCOMPARE(window.table->currentRow(), 0);
    QVERIFY(window.table->selectionModel()->isRowSelected(0, {}));
    QCOMPARE(window.details->toPlainText(),
             QString("Dataset: Roads\nStatus: converted\nOrigin: ArcGIS Pro 2D renderer\n"
                     "Warning: Dashes simplified\nWarning: Halo dropped"));
    window.table->setCurrentCell(1, 2);
    QCOMPARE(window.details->toPlainText(), QString("Dataset: Parcels\nStatus: skipped\nOrigin: "));
    window.table->setCurrentCell(3, 0);
    QCOMPARE(window.details->toPlainText(),
             QString("Dataset: Streets\nStatus: converted\nOrigin: "));
    window._show_details(4, 0, 3, 0);
    QCOMPARE(window.details->toPlainText(), QString());
  }

  void real_conversion_fills_the_results_and_opens_them() {
    UrlRecorder opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    ConverterWindow window;
    window.show();
    const QString output = path("roads-styles");
    window.source_edit->setText(example("roads.lyrx"));
    QCOMPARE(window.output_edit->text(), example("roads-styles"));
    window.output_edit->setText(output);
    window.annotation_edit->setText("StreetNames");
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    QVERIFY(take_messages(window).empty());

    QFile manifest_file(output + "/manifest.json");
    QVERIFY(manifest_file.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(manifest_file.readAll()).array();
    QVERIFY(entries.size() >= 3);
    QCOMPARE(window.table->rowCount(), entries.size());
    int converted = 0;
    bool coloured_review = false;
    for (int row = 0; row < entries.size(); ++row) {
      QJsonObject item = entries[row].toObject();
      QString status = item["status"].toString();
      QCOMPARE(window.table->item(row, 0)->text(), item["dataset"].toString());
      QCOMPARE(window.table->item(row, 1)->text(), status);
      QCOMPARE(window.table->item(row, 2)->text(), item["file"].toString());
      QCOMPARE(window.table->item(row, 3)->text(),
               QString::number(item["warnings"].toArray().size()));
      QCOMPARE(window.table->item(row, 1)->foreground().color(),
               QColor(status == "converted" ? "#16744a" : "#a35412"));
      if (status == "converted") ++converted;
      if (status != "converted") coloured_review = true;
    }
    QVERIFY(converted > 0 && coloured_review);
    QCOMPARE(window.summary->text(), QString("Finished: %1 SLD styles created; %2 layer(s) need "
                                             "review. Manifest: %3/manifest.json")
                                         .arg(converted)
                                         .arg(entries.size() - converted)
                                         .arg(output));
    QCOMPARE(window.table->currentRow(), 0);
    QVERIFY(window.details->toPlainText().startsWith(
        "Dataset: " + entries[0].toObject()["dataset"].toString() + "\nStatus: "));
    QVERIFY(QFile::exists(output + "/roads-styles.zip"));

    QVERIFY(window.open_output->isEnabled() && window.open_archive->isEnabled());
    QTest::mouseClick(window.open_output, Qt::LeftButton);
    QTest::mouseClick(window.open_archive, Qt::LeftButton);
    QVERIFY(QFile::remove(output + "/roads-styles.zip"));
    QTest::mouseClick(window.open_archive, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), std::size_t{2});
    const QString resolved = QDir(output).canonicalPath();
    QCOMPARE(opened.urls[0], QUrl::fromLocalFile(resolved));
    QCOMPARE(opened.urls[1], QUrl::fromLocalFile(resolved + "/roads-styles.zip"));
    QVERIFY(take_messages(window).empty());
  }

  // A run with the report extension enables "Open report", which hands the report to the
  // browser; a later run without it disables the button, though the old report stays.
  void report_button_opens_the_report_of_the_run() {
    UrlRecorder opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    ConverterWindow window;
    window.show();
    const QString output = path("roads-styles");
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(output);
    window.archive_check->setChecked(false);
    qputenv("STYLVANE_EXTENSIONS", "hatches,report");
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(!window.open_report->isEnabled());
    QVERIFY(wait_until_idle(window));
    QVERIFY(take_messages(window).empty());
    QVERIFY(window.open_report->isEnabled());
    QTest::mouseClick(window.open_report, Qt::LeftButton);
    QCOMPARE(opened.urls.size(), std::size_t{1});
    QCOMPARE(opened.urls[0], QUrl::fromLocalFile(QDir(output).canonicalPath() + "/report.html"));

    qputenv("STYLVANE_EXTENSIONS", "hatches");
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    QVERIFY(QFile::exists(output + "/report.html"));
    QVERIFY(window.open_output->isEnabled());
    QVERIFY(!window.open_report->isEnabled());
    window._open_report();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), std::size_t{1});
  }

  void open_output_resolves_links() {
    UrlRecorder opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    QVERIFY(QDir(work_->path()).mkpath("real"));
    QVERIFY(QFile::link(path("real"), path("link")));
    ConverterWindow window;
    window.output_path = path("link").toStdString();
    window._open_output();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), std::size_t{1});
    QCOMPARE(opened.urls[0], QUrl::fromLocalFile(QDir(path("real")).canonicalPath()));
  }

  void failed_conversion_reports_and_keeps_the_table_empty_data() {
    QTest::addColumn<bool>("package_fails");
    QTest::newRow("unreadable source") << false;
    QTest::newRow("package cannot be written") << true;
  }

  void failed_conversion_reports_and_keeps_the_table_empty() {
    QFETCH(bool, package_fails);
    ConverterWindow window;
    window.show();
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("first"));
    window.archive_check->setChecked(false);
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    const std::size_t first_entries = window.manifest.size();
    QVERIFY(first_entries > 0);
    QCOMPARE(window.table->rowCount(), static_cast<int>(first_entries));

    QString bad = path("bad.lyrx");
    write_file(bad, "not JSON at all");
    QString expected_message = "Not a readable ArcGIS Pro layer file: " + bad;
    if (package_fails) {
      // A folder in the package's place: the conversion succeeds, the packing fails.
      QVERIFY(QDir(work_->path()).mkpath("second/second.zip/kept"));
      window.source_edit->setText(example("roads.lyrx"));
      window.archive_check->setChecked(true);
    } else {
      window.source_edit->setText(bad);
    }
    window.output_edit->setText(path("second"));
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QCOMPARE(window.table->rowCount(), 0);
    QCOMPARE(window.details->toPlainText(), QString());
    QVERIFY(wait_until_idle(window));
    std::vector<Message> messages = take_messages(window);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].title, QString("Conversion failed"));
    if (package_fails) {
      QVERIFY(!messages[0].text.isEmpty());
      QVERIFY(QFile::exists(path("second/manifest.json")));
    } else {
      QCOMPARE(messages[0].text, expected_message);
    }
    QCOMPARE(window.summary->text(), QString("Conversion failed. Check the error and try again."));
    QCOMPARE(window.table->rowCount(), 0);
    QCOMPARE(window.details->toPlainText(), QString());
    QVERIFY(!window.open_output->isEnabled());
    QVERIFY(!window.open_archive->isEnabled());
    QVERIFY(window.run_button->isEnabled());
    QVERIFY(!window.progress->isVisible());
    QCOMPARE(window.manifest.size(), first_entries);
  }

  void extensions_come_from_the_environment() {
    ConverterWindow window;
    window.show();
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("extended"));
    window.archive_check->setChecked(false);
    qputenv("STYLVANE_EXTENSIONS", "labels, nope");
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    std::vector<Message> messages = take_messages(window);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QVERIFY2(messages[0].text.startsWith("unknown extension in STYLVANE_EXTENSIONS: nope ("),
             qPrintable(messages[0].text));
    QCOMPARE(window.table->rowCount(), 0);

    qputenv("STYLVANE_EXTENSIONS", "all");
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    qunsetenv("STYLVANE_EXTENSIONS");
    QVERIFY(take_messages(window).empty());
    QVERIFY(window.table->rowCount() > 0);
  }

  void extensions_tooltip_has_one_line_per_extension() {
    ConverterWindow window;
    const QString tooltip = window.extensions_check->toolTip();
    QVERIFY(tooltip.startsWith("<ul><li>"));
    static const QRegularExpression line("<li><b>([a-z]+)</b>: ([^<]+\\.)</li>");
    stylvane::Extensions listed;
    for (auto lines = line.globalMatch(tooltip); lines.hasNext();) {
      const QRegularExpressionMatch match = lines.next();
      const stylvane::Extensions named =
          stylvane::Extensions::parse(match.captured(1).toStdString());
      QVERIFY2(!named.empty(), qPrintable(match.captured(1)));
      for (unsigned bit = 0; bit < 32; ++bit) {
        const auto extension = static_cast<stylvane::Extension>(bit);
        if (!named.has(extension)) continue;
        QVERIFY2(!listed.has(extension), qPrintable(match.captured(1)));
        listed.add(extension);
      }
    }
    const stylvane::Extensions all = stylvane::Extensions::parse("all");
    for (unsigned bit = 0; bit < 32; ++bit) {
      QCOMPARE(listed.has(static_cast<stylvane::Extension>(bit)),
               all.has(static_cast<stylvane::Extension>(bit)));
    }
  }

  void extension_choices_reach_the_conversion_and_are_stored_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("font_field");
    QTest::addColumn<QVariant>("list");
    QTest::addColumn<QString>("font_folder");
    QTest::addColumn<QString>("stored_font");
    const QString home = QDir::homePath();
    QTest::newRow("unchecked, the folder kept but not used")
        << false << " ~/fonts/ " << QVariant() << "" << home + "/fonts";
    QTest::newRow("checked, no folder") << true << " \t" << QVariant("all") << ""
                                        << "";
    QTest::newRow("checked, with a folder") << true << "~/fonts//symbols/" << QVariant("all")
                                            << home + "/fonts/symbols" << home + "/fonts/symbols";
  }

  void extension_choices_reach_the_conversion_and_are_stored() {
    QFETCH(bool, checked);
    QFETCH(QString, font_field);
    QFETCH(QString, stored_font);
    {
      ConverterWindow window;
      Recorder recorder;
      recorder.install(window);
      window.source_edit->setText(example("roads.lyrx"));
      window.output_edit->setText(path("out"));
      window.extensions_check->setChecked(checked);
      QCOMPARE(window.font_edit->isEnabled(), checked);
      QCOMPARE(window.font_edit->parentWidget()->findChild<QPushButton*>()->isEnabled(), checked);
      window.font_edit->setText(font_field);
      window._start_conversion();
      QVERIFY(wait_until_idle(window));
      QCOMPARE(recorder.requests.size(), std::size_t{1});
      const stylvane::ExtensionSettings& sent = recorder.requests[0].extension_settings;
      QTEST(sent.list ? QVariant(QString::fromStdString(*sent.list)) : QVariant(), "list");
      QTEST(QString::fromStdString(sent.font_folder), "font_folder");
    }
    QSettings store("quorvex", "quorvex");
    QCOMPARE(store.value("extensions"), QVariant(checked));
    QCOMPARE(store.value("font_folder"), QVariant(stored_font));
    ConverterWindow restored;
    QCOMPARE(restored.extensions_check->isChecked(), checked);
    QCOMPARE(restored.font_edit->text(), stored_font);
    QCOMPARE(restored.font_edit->isEnabled(), checked);
  }

  void environment_decides_over_the_window_data() {
    QTest::addColumn<QByteArray>("extensions_variable");
    QTest::addColumn<QByteArray>("fonts_variable");
    QTest::addColumn<bool>("stored_checked");
    QTest::addColumn<bool>("shown_checked");
    QTest::addColumn<QString>("box_note");
    QTest::addColumn<QVariant>("list");
    QTest::addColumn<QString>("font_folder");
    QTest::addColumn<bool>("font_row_enabled");
    QTest::addColumn<QString>("font_note");
    const QByteArray unset;
    QTest::newRow("all, the box stored unchecked")
        << QByteArray("all") << unset << false << true
        << "The environment decides: STYLVANE_EXTENSIONS is set to \"all\"." << QVariant("all")
        << "/stored/fonts" << true << "";
    QTest::newRow("a partial list")
        << QByteArray("hatches, labels") << unset << false << true
        << "The environment decides: STYLVANE_EXTENSIONS is set to \"hatches, labels\"."
        << QVariant("hatches, labels") << "/stored/fonts" << true << "";
    QTest::newRow("empty, the box stored checked")
        << QByteArray("") << unset << true << false
        << "The environment decides: STYLVANE_EXTENSIONS is set to \"\"." << QVariant("") << ""
        << false << "";
    QTest::newRow("an unknown name")
        << QByteArray("nope") << unset << false << true
        << "The environment decides: STYLVANE_EXTENSIONS is set to \"nope\"." << QVariant("nope")
        << "/stored/fonts" << true << "";
    QTest::newRow("a font folder, the box stored checked")
        << unset << QByteArray("/env/fonts") << true << true << "" << QVariant("all")
        << "/env/fonts" << false
        << "The environment decides: STYLVANE_FONT_PATH is set to \"/env/fonts\".";
    QTest::newRow("a font folder, the box stored unchecked")
        << unset << QByteArray("/env/fonts") << false << false << "" << QVariant() << "/env/fonts"
        << false << "The environment decides: STYLVANE_FONT_PATH is set to \"/env/fonts\".";
    QTest::newRow("both") << QByteArray("characters") << QByteArray("/env/fonts") << false << true
                          << "The environment decides: STYLVANE_EXTENSIONS is set to "
                             "\"characters\"."
                          << QVariant("characters") << "/env/fonts" << false
                          << "The environment decides: STYLVANE_FONT_PATH is set to "
                             "\"/env/fonts\".";
  }

  void environment_decides_over_the_window() {
    QFETCH(QByteArray, extensions_variable);
    QFETCH(QByteArray, fonts_variable);
    QFETCH(bool, stored_checked);
    QFETCH(QString, box_note);
    QFETCH(QString, font_note);
    {
      QSettings store("quorvex", "quorvex");
      store.setValue("extensions", stored_checked);
      store.setValue("font_folder", "/stored/fonts");
    }
    if (!extensions_variable.isNull()) qputenv("STYLVANE_EXTENSIONS", extensions_variable);
    if (!fonts_variable.isNull()) qputenv("STYLVANE_FONT_PATH", fonts_variable);
    ConverterWindow window;
    Recorder recorder;
    recorder.install(window);
    QTEST(window.extensions_check->isChecked(), "shown_checked");
    QCOMPARE(window.extensions_check->isEnabled(), box_note.isEmpty());
    const QString box_tooltip = window.extensions_check->toolTip();
    if (box_note.isEmpty()) {
      QVERIFY(box_tooltip.startsWith("<ul>"));
    } else {
      QVERIFY2(box_tooltip.startsWith("<p>" + box_note.toHtmlEscaped() + "</p><ul>"),
               qPrintable(box_tooltip));
    }
    QTEST(window.font_edit->isEnabled(), "font_row_enabled");
    QCOMPARE(window.font_edit->text(),
             fonts_variable.isNull() ? QString("/stored/fonts") : QString(fonts_variable));
    if (!font_note.isEmpty()) QCOMPARE(window.font_edit->toolTip(), font_note);

    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("out"));
    window._start_conversion();
    QVERIFY(wait_until_idle(window));
    QCOMPARE(recorder.requests.size(), std::size_t{1});
    const stylvane::ExtensionSettings& sent = recorder.requests[0].extension_settings;
    QTEST(sent.list ? QVariant(QString::fromStdString(*sent.list)) : QVariant(), "list");
    QTEST(QString::fromStdString(sent.font_folder), "font_folder");
    // What the environment decided is not stored as the user's choice.
    QSettings store("quorvex", "quorvex");
    QCOMPARE(store.value("extensions"), QVariant(stored_checked));
    QCOMPARE(store.value("font_folder"), QVariant("/stored/fonts"));
  }

  void extensions_box_decides_which_conversions_run_data() {
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("with_folder");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("glyph_file");
    QTest::addColumn<QString>("warning");
    QTest::newRow("unchecked") << false << true << "DejaVu Sans" << false
                               << "Unsupported symbol layer: CIMCharacterMarker";
    QTest::newRow("checked, an installed font") << true << false << "DejaVu Sans" << true << "";
    QTest::newRow("checked, a font of the folder, no folder")
        << true << false << "Folder Sans" << false
        << "Character marker font is not installed here and must be installed on the server: "
           "Folder Sans";
    QTest::newRow("checked, a font of the folder") << true << true << "Folder Sans" << true << "";
  }

  // A layer file of character markers, drawn only by an extension, in the font `family`.
  // "Folder Sans" is DejaVu Sans renamed, a font found only in the window's font folder.
  void extensions_box_decides_which_conversions_run() {
    QFETCH(bool, checked);
    QFETCH(bool, with_folder);
    QFETCH(QString, family);
    QFETCH(QString, warning);
    QFile layers(QString(STYLVANE_SOURCE_DIR) + "/tests/golden/extension_characters/source.lyrx");
    QVERIFY(layers.open(QIODevice::ReadOnly));
    write_file(path("glyphs.lyrx"), layers.readAll().replace("DejaVu Sans", family.toUtf8()));
    QFile font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    QVERIFY(font.open(QIODevice::ReadOnly));
    QVERIFY(QDir(work_->path()).mkpath("fonts"));
    write_file(path("fonts/folder-sans.ttf"), renamed_font(font.readAll(), "Folder Sans"));

    ConverterWindow window;
    window.show();
    window.source_edit->setText(path("glyphs.lyrx"));
    window.output_edit->setText(path("out"));
    window.archive_check->setChecked(false);
    window.extensions_check->setChecked(checked);
    window.font_edit->setText(with_folder ? path("fonts") : QString());
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(wait_until_idle(window));
    QVERIFY(take_messages(window).empty());
    QTEST(QFile::exists(path("out/glyphs_1_0.svg")), "glyph_file");
    QVERIFY(!window.manifest.empty());
    if (!warning.isEmpty()) {
      QVERIFY2(window.details->toPlainText().split('\n').contains("Warning: " + warning),
               qPrintable(window.details->toPlainText()));
    }
  }

  void close_is_refused_while_converting() {
    QSemaphore started;
    QSemaphore release;
    std::atomic<int> calls = 0;
    ConverterWindow window;
    window.show();
    window.conversion = [&](const ConversionRequest&) {
      ++calls;
      started.release();
      release.acquire();
      return Manifest{};
    };
    window.source_edit->setText(example("roads.lyrx"));
    window.output_edit->setText(path("held"));
    QTest::mouseClick(window.run_button, Qt::LeftButton);
    QVERIFY(started.tryAcquire(1, RUN_TIMEOUT_MS));

    QVERIFY(window.thread != nullptr && window.thread->isRunning());
    QVERIFY(window.worker != nullptr);
    QVERIFY(!window.run_button->isEnabled());
    QVERIFY(window.progress->isVisible());
    QCOMPARE(window.progress->minimum(), 0);
    QCOMPARE(window.progress->maximum(), 0);
    QCOMPARE(window.summary->text(), QString("Converting saved renderers..."));
    QVERIFY(!window.open_output->isEnabled() && !window.open_archive->isEnabled());
    for (QWidget* input : std::initializer_list<QWidget*>{
             window.source_type, window.source_edit, window.output_edit, window.archive_check,
             window.annotation_edit, window.preserve_check, window.extensions_check}) {
      QVERIFY(input->isEnabled());
    }
    window._start_conversion();
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    std::vector<Message> messages = take_messages(window);
    QCOMPARE(messages.size(), std::size_t{1});
    QCOMPARE(messages[0].icon, QMessageBox::Information);
    QCOMPARE(messages[0].title, QString("Conversion running"));
    QCOMPARE(messages[0].text,
             QString("Wait for conversion to finish before closing this window."));

    release.release();
    QVERIFY(wait_until_idle(window));
    QCOMPARE(calls.load(), 1);
    QVERIFY(window.summary->text().startsWith("Finished: 0 SLD styles created"));
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY(take_messages(window).empty());
  }

  void worker_reports_the_result_or_the_failure() {
    const std::vector<std::pair<std::function<QVariant()>, QString>> cases{
        {[] { return QVariant(42); }, QString()},
        {[]() -> QVariant {
           throw stylvane::ConversionError("The LYRX is not a CIMLayerDocument.");
         },
         "The LYRX is not a CIMLayerDocument."},
        {[]() -> QVariant { throw 7; }, "The conversion failed for an unknown reason."},
    };
    for (const auto& [function, failure] : cases) {
      TaskWorker worker(function);
      QSignalSpy finished(&worker, &TaskWorker::finished);
      QSignalSpy failed(&worker, &TaskWorker::failed);
      worker.run();
      QCOMPARE(finished.size(), failure.isEmpty() ? 1 : 0);
      QCOMPARE(failed.size(), failure.isEmpty() ? 0 : 1);
      if (failure.isEmpty()) {
        QVariant result = finished[0][0];
        if (result.metaType() == QMetaType::fromType<QVariant>()) result = result.value<QVariant>();
        QCOMPARE(result.toInt(), 42);
      } else {
        QCOMPARE(failed[0][0].toString(), failure);
      }
    }
  }

  void worker_runs_its_job_once_and_then_lets_it_go() {
    auto inputs = std::make_shared<int>(7);
    std::weak_ptr<int> held = inputs;
    int calls = 0;
    TaskWorker worker([&calls, inputs = std::move(inputs)] { return QVariant(*inputs + ++calls); });
    QSignalSpy finished(&worker, &TaskWorker::finished);
    QSignalSpy failed(&worker, &TaskWorker::failed);
    worker.run();
    QVERIFY(held.expired());
    worker.run();
    QCOMPARE(calls, 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(failed.size(), 0);
  }

 private:
  static QString example(const QString& name) {
    return QString(STYLVANE_SOURCE_DIR) + "/examples/" + name;
  }

  QString path(const QString& name) const { return work_->filePath(name); }

  // The bytes of a TrueType font whose family name "DejaVu Sans" is replaced by `family`, a
  // name of the same length, in its single-byte and its UTF-16 name records.
  static QByteArray renamed_font(QByteArray font, const QByteArray& family) {
    auto utf16 = [](const QByteArray& ascii) {
      QByteArray units;
      for (char c : ascii) units.append('\0').append(c);
      return units;
    };
    const QByteArray original("DejaVu Sans");
    return font.replace(original, family).replace(utf16(original), utf16(family));
  }

  std::unique_ptr<QTemporaryDir> work_;
  QString start_folder_ = QDir::currentPath();
};

// Every run gets a fresh home and configuration folder, so that the user's own settings
// are never read or written.
int main(int argc, char** argv) {
  fs::path home = fs::temp_directory_path() / "stylvane-desktop-test-XXXXXX";
  std::string pattern = home.native();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  ::setenv("HOME", pattern.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int status = 0;
  {
    QApplication application(argc, argv);
    stylvane::desktop::apply_theme(application);
    application.setQuitOnLastWindowClosed(false);
    WindowTest test;
    status = QTest::qExec(&test, argc, argv);
  }
  std::error_code error;
  fs::remove_all(pattern, error);
  return status;
}

#include "window_test.moc"
