#pragma once

#include "app/core/async.h"
#include "app/features/family_visuals/family_visual_library.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

class FamilyBubble;
class FamilyBubbleGroup;
class ZovuSheet;

// The picker's body: the search field, the filter chips and the pictures of the current view.
// Its query and filter live only as long as it does.
class FamilyPicturePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSuggested = QStringLiteral("Suggested");
    static inline const QString kAll = QStringLiteral("All");

    // `text` is the caller's title to suggest from while the search field is empty.
    FamilyPicturePicker(bool chore, QString text, std::function<void(const FamilyVisual&)> onChoose,
                        bool afrikaans, QWidget* parent = nullptr);

    // The pictures for a query (as typed) and a filter chip.
    static QList<FamilyVisual> listFor(const QString& query, const QString& filter, bool chore,
                                       const QString& text);
    // "Suggested", "All", then the catalogue's categories.
    static QStringList chips();

    const QString& query() const { return query_; }
    const QString& filter() const { return filter_; }
    const QList<FamilyVisual>& listed() const { return listed_; }
    void setQuery(const QString& query);
    void setFilter(const QString& filter);
    // The bubbles of the current view; none while it lists nothing.
    FamilyBubbleGroup* bubbles() const { return listed_.isEmpty() ? nullptr : group_; }

private:
    void rebuild();

    bool chore_;
    QString text_;
    std::function<void(const FamilyVisual&)> onChoose_;
    bool afrikaans_;
    QString query_;
    QString filter_ = kSuggested;
    QList<FamilyVisual> listed_;
    bool listBuilt_ = false;
    QLineEdit* search_;
    QList<QPushButton*> chipButtons_;
    QVBoxLayout* listColumn_;
    // The bubbles, made once per picture and kept in one group, which shows those listed; it is
    // hidden while the list is empty and the note saying so stands instead.
    FamilyBubbleGroup* group_ = nullptr;
    QHash<QString, FamilyBubble*> made_;
    QPointer<QWidget> empty_;
};

// Opens the picker in a sheet over the window of `context`; the sheet deletes itself when it
// closes. Choosing a picture finishes it with that picture's index in the catalogue.
ZovuSheet* openFamilyPicturePicker(QWidget* context, bool chore, QString text);

// The picture the user chose, or none when the sheet was closed or dismissed.
QCoro::Task<std::optional<FamilyVisual>> chooseFamilyPicture(QWidget* context, bool chore,
                                                             QString text);

} // namespace tessaly::family
