/*
 * Builds two Qt dialogs: an About box with the program icon, product name, version and notice
 * text, and an Info box listing fixed build facts in two columns. Sizes and spacing are given
 * through a DialogUnits made for each dialog, and each visible control gets an accessible name.
 * The About box's Info button is shown only when debug_level() is nonzero. Clicking it runs an
 * InfoDialog modally, with the About box as its parent. Both dialogs use one shared OK button that
 * accepts the dialog.
 */
#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/app_icon.h"
#include "app/core/app_version.h"
#include "settings/language.h"
#include "settings/registry_switches.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

// Made the default button so Enter accepts. Its minimum width is derived from its text through the
// units.
QPushButton* make_ok_button(QWidget* parent, const DialogUnits& units) {
    auto* ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setMinimumWidth(units.button_width(ok->text()));
    set_accessible(ok, ok->text());
    return ok;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(qt_text(kStrAbout));
    const DialogUnits units(this);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("programIcon"));
    // One vertical unit count gives both sides of the square pixmap.
    const int icon_size = units.y(32);
    picture->setPixmap(app_icon().pixmap(icon_size, icon_size));
    picture->setAlignment(Qt::AlignCenter);
    set_accessible(picture, qt_text(kStrProgramIcon));

    auto* name = new QLabel(QString::fromLatin1(kProductName), this);
    name->setObjectName(QStringLiteral("productName"));
    QFont bold = name->font();
    bold.setBold(true);
    // Bold at 1.3 times the label's point size, so 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(bold);
    set_accessible(name, name->text());
    auto* version = new QLabel(QString::fromStdString(about_version_text()), this);
    version->setObjectName(QStringLiteral("versionText"));
    // Selectable so the version text can be copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    set_accessible(version, version->text());
    auto* notice = new QLabel(qt_text(kStrAboutNotice), this);
    notice->setObjectName(QStringLiteral("noticeText"));
    notice->setWordWrap(true);
    // Without this minimum width, the word-wrapped notice could shrink to a narrow column.
    notice->setMinimumWidth(units.x(150));
    set_accessible(notice, notice->text());

    auto* ok = make_ok_button(this, units);
    info_ = new QPushButton(qt_text(kStrInfoDebug), this);
    info_->setObjectName(QStringLiteral("infoButton"));
    // With auto-default off, focus on Info does not make Enter open it, so OK stays the button
    // Enter presses.
    info_->setAutoDefault(false);
    info_->setMinimumWidth(units.button_width(info_->text()));
    set_accessible(info_, info_->text());
    info_->setVisible(debug_level() != 0);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(units.y(4));
    texts->addWidget(notice);
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(units.x(8));
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(info_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(7), units.x(7), units.y(7));
    layout->setSpacing(units.y(7));
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Tab goes from OK to Info even though Info is laid out to the left.
    setTabOrder(ok, info_);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed when the
    // lambda returns.
    connect(info_, &QPushButton::clicked, this, [this] {
        InfoDialog info(this);
        info.exec();
    });
}

InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InfoDialog"));
    setWindowTitle(QStringLiteral("Info"));
    const DialogUnits units(this);

    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("infoList"));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels({qt_text(kStrItem), qt_text(kStrData)});
    set_accessible(list, windowTitle());
    const QString special = QString::fromStdString(special_build_text());
    // Only the first value comes from special_build_text. The rest are fixed, and "Firmware
    // update" appears twice with different values.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Special Build"), special},
        {QStringLiteral("Firmware update"), QStringLiteral("Method1")},
        {QStringLiteral("Software update"), QStringLiteral("Method2")},
        {QStringLiteral("Sector0:60 blank"), QStringLiteral("KS60B")},
        {QStringLiteral("Running icon"), QStringLiteral("FALSE")},
        {QStringLiteral("Firmware update"), QStringLiteral("Preserve setting")},
    };
    // Passing the list to each item's constructor adds the item and makes the list its owner.
    for (const auto& [item, value] : rows)
        new QTreeWidgetItem(list, {item, value});
    // Columns are sized after the rows are added, so they fit the row texts.
    list->resizeColumnToContents(0);
    list->resizeColumnToContents(1);
    list->setMinimumSize(units.size(170, 70));
    // Making the first row current gives the list a visible selection when it takes focus.
    list->setCurrentItem(list->topLevelItem(0));

    auto* ok = make_ok_button(this, units);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(7), units.x(7), units.y(7));
    layout->addWidget(list);
    layout->addLayout(buttons);
    setTabOrder(list, ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace kestrun
