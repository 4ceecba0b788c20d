/*
 * Builds the Options dialog over an OptionsSession that works on a copy of the settings. Browse
 * and reset change the session's folder and redraw the path field; the language row and the
 * maximum heart rate reach the session only in save_and_exit. Map tile settings are read from
 * their own store when the dialog opens and are written back only after the session's save
 * succeeds. A failed check shows a message and leaves the dialog open, with outcome_ kept for the
 * caller.
 */
#include "settings/ui/options_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "settings/language.h"
#include "settings/map_settings.h"
#include "settings/ui/data_path_field.h"
#include "ui/prompter.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {}  // namespace

OptionsDialog::OptionsDialog(const AppSettings& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), session_(settings), prompter_(prompter) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(qt_text(kStrOption));
    const DialogUnits units(this);

    auto* location = new QGroupBox(qt_text(kStrDataLocation), this);
    location->setObjectName(QStringLiteral("dataLocationGroup"));
    set_accessible(location, location->title());
    const DataPathField field =
        make_data_path_field(location, QString::fromStdString(session_.shown_path()),
                             qt_text(kStrDataLocation), 180, units);
    path_ = field.path;
    browse_ = field.browse;
    reset_ = new QPushButton(qt_text(kStrReset), location);
    reset_->setObjectName(QStringLiteral("resetButton"));
    reset_->setMinimumWidth(units.button_width(reset_->text()));
    set_accessible(reset_, reset_->text());
    auto* location_layout = new QGridLayout(location);
    location_layout->addWidget(path_, 0, 0, 1, 3);
    location_layout->addWidget(browse_, 0, 3);
    location_layout->addWidget(reset_, 1, 3, Qt::AlignRight);
    location_layout->setColumnStretch(0, 1);

    auto* language = new QGroupBox(qt_text(kStrLanguage), this);
    language->setObjectName(QStringLiteral("languageGroup"));
    set_accessible(language, language->title());
    languages_ = new QListWidget(language);
    languages_->setObjectName(QStringLiteral("languageList"));
    set_accessible(languages_, qt_text(kStrLanguage));
    for (const LanguageRecord& record : session_.languages())
        languages_->addItem(QString::fromStdString(record.list_text()));
    // A negative index leaves the list with no current row, so no language is picked until the
    // user chooses one.
    if (session_.current_language_index() >= 0)
        languages_->setCurrentRow(session_.current_language_index());
    else
        languages_->setCurrentRow(-1);
    languages_->setMinimumHeight(units.y(48));
    languages_->setMaximumHeight(units.y(72));
    auto* language_layout = new QVBoxLayout(language);
    language_layout->addWidget(languages_);

    // Map tiles: downloads stay off until the user turns them on.
    const MapSettings map_settings = load_map_settings();
    auto* map = new QGroupBox(qt_text(kStrMapTab), this);
    map->setObjectName(QStringLiteral("mapGroup"));
    set_accessible(map, map->title());
    tile_download_ = new QCheckBox(qt_text(kStrMapDownloadTiles), map);
    tile_download_->setObjectName(QStringLiteral("tileDownloadBox"));
    tile_download_->setChecked(map_settings.download_tiles);
    set_accessible(tile_download_, tile_download_->text());
    // The field shows the saved address. When the field is empty, the placeholder shows
    // kDefaultTileAddress, the same value save_and_exit uses for an empty entry.
    tile_address_ = new QLineEdit(QString::fromStdString(map_settings.tile_address), map);
    tile_address_->setObjectName(QStringLiteral("tileAddressField"));
    tile_address_->setPlaceholderText(QString::fromLatin1(kDefaultTileAddress));
    set_accessible(tile_address_, qt_text(kStrMapTileAddress));
    tile_address_->setToolTip(qt_text(kStrMapTileAddress));
    auto* map_layout = new QVBoxLayout(map);
    map_layout->addWidget(tile_download_);
    map_layout->addWidget(tile_address_);
    // The top of the heart-rate zones of the workout page and the training summary.
    auto* heart_rate_label = new QLabel(qt_text(kStrOverviewMaxHeartRate), this);
    max_heart_rate_ = new QSpinBox(this);
    max_heart_rate_->setObjectName(QStringLiteral("maxHeartRate"));
    // setValue clamps to this range. A stored maximum of 40 shows as 60, and it is saved as 60 if
    // the user presses Save.
    max_heart_rate_->setRange(60, 250);
    max_heart_rate_->setValue(session_.max_heart_rate());
    heart_rate_label->setBuddy(max_heart_rate_);
    set_accessible(max_heart_rate_, qt_text(kStrOverviewMaxHeartRate));
    auto* heart_rate_row = new QHBoxLayout;
    heart_rate_row->addWidget(heart_rate_label);
    heart_rate_row->addWidget(max_heart_rate_);
    heart_rate_row->addStretch(1);

    save_ = new QPushButton(qt_text(kStrSaveAndExit), this);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setMinimumWidth(units.button_width(save_->text()));
    // Save is the only default button, and autoDefault is cleared on the other buttons below. So
    // Enter presses Save and exit even while one of those buttons has the focus.
    save_->setDefault(true);
    set_accessible(save_, save_->text());
    cancel_ = new QPushButton(qt_text(kStrCancel), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setMinimumWidth(units.button_width(cancel_->text()));
    cancel_->setAutoDefault(false);
    set_accessible(cancel_, cancel_->text());
    browse_->setAutoDefault(false);
    reset_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(7), units.x(7), units.y(7));
    layout->setSpacing(units.y(5));
    layout->addWidget(location);
    layout->addWidget(language);
    layout->addWidget(map);
    layout->addLayout(heart_rate_row);
    layout->addLayout(buttons);
    setTabOrder(path_, browse_);
    setTabOrder(browse_, reset_);
    setTabOrder(reset_, languages_);
    setTabOrder(languages_, tile_download_);
    setTabOrder(tile_download_, tile_address_);
    setTabOrder(tile_address_, max_heart_rate_);
    setTabOrder(max_heart_rate_, save_);
    setTabOrder(save_, cancel_);

    connect(browse_, &QPushButton::clicked, this, &OptionsDialog::browse);
    connect(reset_, &QPushButton::clicked, this, &OptionsDialog::reset_folder);
    connect(save_, &QPushButton::clicked, this, &OptionsDialog::save_and_exit);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void OptionsDialog::browse() {
    const std::string chosen =
        prompter_.pick_folder(GetText(kStrDataLocation), session_.shown_path());
    session_.choose_folder(chosen);
    show_data_path(path_, QString::fromStdString(session_.shown_path()));
}

void OptionsDialog::reset_folder() {
    session_.reset_folder();
    show_data_path(path_, QString::fromStdString(session_.shown_path()));
}

void OptionsDialog::save_and_exit() {
    MapSettings map_settings = load_map_settings();
    map_settings.download_tiles = tile_download_->isChecked();
    // Surrounding spaces are dropped, so an address of only spaces counts as empty and becomes
    // kDefaultTileAddress before the check.
    std::string address = tile_address_->text().trimmed().toStdString();
    map_settings.tile_address = address.empty() ? kDefaultTileAddress : address;
    // The tile address is checked before anything reaches the session. A rejected address leaves
    // the session, the heart rate and the map settings untouched, and the dialog stays open.
    if (!is_usable_tile_address(map_settings.tile_address)) {
        MessagePrompt prompt;
        prompt.caption = GetText(kStrInvalidInput);
        prompt.text = GetText(kStrMapBadTileAddress);
        prompt.icon = PromptIcon::Information;
        prompter_.message(prompt);
        return;
    }
    // The selected entry, not the current one: the list makes its first row current when it gets
    // the focus without the user choosing it.
    const QList<QListWidgetItem*> selected = languages_->selectedItems();
    // With nothing selected the row is -1, and it is passed on to the session as it is.
    const int row = selected.isEmpty() ? -1 : languages_->row(selected.first());
    // The heart rate goes into the session before save_and_exit so that the save includes it. It
    // stays set there even when save_and_exit then reports a message.
    session_.set_max_heart_rate(max_heart_rate_->value());
    outcome_ = session_.save_and_exit(row);
    // A non-zero message_id is the text id of the problem. outcome_ stays set for outcome(), and
    // the map settings are not written.
    if (outcome_.message_id != 0) {
        MessagePrompt prompt;
        prompt.caption = GetText(kStrInvalidInput);
        prompt.text = GetText(outcome_.message_id);
        prompt.icon = PromptIcon::Information;
        prompter_.message(prompt);
        return;
    }
    // The map settings were loaded afresh at the start of this method, so only the two tile fields
    // differ from what is stored.
    save_map_settings(map_settings);
    accept();
}

}  // namespace kestrun
