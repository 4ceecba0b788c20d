#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>

namespace kestrun {

// A tree item that holds its text and the index of its icon, and answers the view from them:
// a tree of ten thousand workouts is built without a stored value list per item.
class BrowserTreeItem : public QTreeWidgetItem {
public:
    BrowserTreeItem(QString text, const QIcon* icon)
        : QTreeWidgetItem(UserType), text_(std::move(text)), icon_(icon) {}

    QVariant data(int column, int role) const override {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
                return text_;
            if (role == Qt::DecorationRole)
                return *icon_;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    QString text_;
    const QIcon* icon_;  // one of the tree's shared icons, which live as long as the program
};

}  // namespace kestrun
