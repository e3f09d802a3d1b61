#pragma once

#include "app/features/evaluation/journey/section_countdown.h"
#include "app/features/evaluation/journey/section_models.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessaly::evaluation {

namespace section_widgets {
class ManualTotalField;
}

// What the journey hands a domain page on every change.
struct DomainSectionValues {
    AppLanguage language = AppLanguage::en;
    QList<int> inputs;
    std::optional<int> total;
    std::optional<QString> band;
};

// The callbacks a domain page reports through: an item (index, whole value) and a manual total.
struct DomainSectionCallbacks {
    std::function<void(int index, int value)> onItem;
    std::function<void(int total)> onTotal;
};

// Chart A's title row with the one-minute aid: the pill counts down from 1:00; nothing of it is
// recorded. Leaving the screen stops it.
class ChartAHeader : public QWidget {
    Q_OBJECT
public:
    ChartAHeader(const QString& title, SectionTickerFactory tickers, QWidget* parent = nullptr);

    SectionCountdown* countdown() const { return countdown_; }
    QString pillText() const;
    QPushButton* button() const { return button_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    SectionCountdown* countdown_;
    QLabel* pill_;
    QPushButton* button_;
};

// The family of the four scored perception pages: the grade's charts, one tap per item, the
// live total and band, and a manual total. The page holds no evaluation data between updates.
class DomainSectionScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { formPerception, sequence, spacialRelations, auditory };

    DomainSectionScreen(Kind kind, int grade, DomainSectionValues values,
                        DomainSectionCallbacks callbacks, SectionTickerFactory tickers,
                        QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    const QList<SectionChart>& charts() const { return charts_; }
    // The values shown after the engine's normalising.
    const QList<int>& shownInputs() const { return shown_; }
    void setValues(DomainSectionValues values);

    QString summaryTotalText() const;
    QString summaryBandText() const;
    section_widgets::ManualTotalField* manualTotal() const { return manual_; }
    ChartAHeader* chartAHeader() const { return chartA_; }
    // The object-name prefix of the page's controls ("form", "sequence", ...).
    QString prefix() const;

private:
    struct ItemControl {
        int index;
        bool tile;
        QList<QPushButton*> chips; // chip value = position
        QPushButton* tileButton = nullptr;
    };
    void build();
    void addChipChart(QVBoxLayout* column, const SectionChart& chart, const QString& title,
                      QWidget* header);
    void addTileChart(QVBoxLayout* column, const SectionChart& chart, const QString& title);
    void refresh();
    int maxTotal() const;
    QString text(const char* key) const;

    Kind kind_;
    int grade_;
    DomainSectionValues values_;
    DomainSectionCallbacks callbacks_;
    QList<SectionChart> charts_;
    QList<int> shown_;
    SectionTickerFactory tickers_;
    std::vector<ItemControl> items_;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* band_ = nullptr;
    section_widgets::ManualTotalField* manual_ = nullptr;
    ChartAHeader* chartA_ = nullptr;
};

class FormPerceptionSectionScreen : public DomainSectionScreen {
    Q_OBJECT
public:
    FormPerceptionSectionScreen(int grade, DomainSectionValues values,
                                DomainSectionCallbacks callbacks, SectionTickerFactory tickers,
                                QWidget* parent = nullptr)
        : DomainSectionScreen(Kind::formPerception, grade, std::move(values), std::move(callbacks),
                              std::move(tickers), parent) {}
};

class SequenceSectionScreen : public DomainSectionScreen {
    Q_OBJECT
public:
    SequenceSectionScreen(int grade, DomainSectionValues values, DomainSectionCallbacks callbacks,
                          SectionTickerFactory tickers, QWidget* parent = nullptr)
        : DomainSectionScreen(Kind::sequence, grade, std::move(values), std::move(callbacks),
                              std::move(tickers), parent) {}
};

class SpacialRelationsSectionScreen : public DomainSectionScreen {
    Q_OBJECT
public:
    SpacialRelationsSectionScreen(int grade, DomainSectionValues values,
                                  DomainSectionCallbacks callbacks, SectionTickerFactory tickers,
                                  QWidget* parent = nullptr)
        : DomainSectionScreen(Kind::spacialRelations, grade, std::move(values),
                              std::move(callbacks), std::move(tickers), parent) {}
};

// Its steps do not depend on the grade.
class AuditorySectionScreen : public DomainSectionScreen {
    Q_OBJECT
public:
    AuditorySectionScreen(DomainSectionValues values, DomainSectionCallbacks callbacks,
                          SectionTickerFactory tickers, QWidget* parent = nullptr)
        : DomainSectionScreen(Kind::auditory, 0, std::move(values), std::move(callbacks),
                              std::move(tickers), parent) {}
};

} // namespace tessaly::evaluation
