#include "app/db_helper/learner_row.h"

#include <QStringList>
#include <iterator>

namespace tessaly::db {

namespace {
struct Column {
    const char* name;
    QVariant LearnerRow::*field;
};
// Every column of `students` beside its field; the order is the table's.
const Column kColumns[] = {
    {"id", &LearnerRow::id},
    {"name", &LearnerRow::name},
    {"school_grade", &LearnerRow::schoolGrade},
    {"slug", &LearnerRow::slug},
    {"studentNumber", &LearnerRow::studentNumber},
    {"learning_language", &LearnerRow::learningLanguage},
    {"birth_date", &LearnerRow::birthDate},
    {"current_school", &LearnerRow::currentSchool},
    {"franchise_id", &LearnerRow::franchiseId},
    {"parent_id", &LearnerRow::parentId},
    {"created_at", &LearnerRow::createdAt},
    {"updated_at", &LearnerRow::updatedAt},
    {"status", &LearnerRow::status},
    {"online_access", &LearnerRow::onlineAccess},
    {"online_language", &LearnerRow::onlineLanguage},
    {"online_level", &LearnerRow::onlineLevel},
    {"online_story", &LearnerRow::onlineStory},
    {"online_story_label", &LearnerRow::onlineStoryLabel},
    {"online_reading_speed", &LearnerRow::onlineReadingSpeed},
    {"online_reading_method", &LearnerRow::onlineReadingMethod},
    {"tested_reading_speed", &LearnerRow::testedReadingSpeed},
    {"tested_percep_reading_wpm", &LearnerRow::testedPercepReadingWpm},
    {"online_spelling_speed", &LearnerRow::onlineSpellingSpeed},
    {"online_percep_reading", &LearnerRow::onlinePercepReading},
    {"online_percep_reading_speed", &LearnerRow::onlinePercepReadingSpeed},
    {"online_percep_reading_method", &LearnerRow::onlinePercepReadingMethod},
    {"online_percep_spelling_speed", &LearnerRow::onlinePercepSpellingSpeed},
    {"online_percep_spelling", &LearnerRow::onlinePercepSpelling},
    {"online_percep_spelling_adv", &LearnerRow::onlinePercepSpellingAdv},
    {"online_percep_spelling_adv_speed", &LearnerRow::onlinePercepSpellingAdvSpeed},
    {"online_ticket_group", &LearnerRow::onlineTicketGroup},
    {"online_ticket_speed", &LearnerRow::onlineTicketSpeed},
    {"online_ticket_type", &LearnerRow::onlineTicketType},
    {"online_ticket_selected", &LearnerRow::onlineTicketSelected},
    {"online_lesson_sections", &LearnerRow::onlineLessonSections},
    {"online_columns", &LearnerRow::onlineColumns},
    {"online_percep_columns", &LearnerRow::onlinePercepColumns},
    {"narration_enabled", &LearnerRow::narrationEnabled},
    {"narration_language", &LearnerRow::narrationLanguage},
    {"preferred_wpm", &LearnerRow::preferredWpm},
    {"avatar", &LearnerRow::avatar},
    {"unenrolled_at", &LearnerRow::unenrolledAt},
    {"guardian_slug", &LearnerRow::guardianSlug},
    {"parent_slug", &LearnerRow::parentSlug},
    {"online_eye_kinetics", &LearnerRow::onlineEyeKinetics},
    {"online_eye_kinetics_program", &LearnerRow::onlineEyeKineticsProgram},
};
} // namespace

LearnerRow LearnerRow::fromRow(const QVariantMap& row) {
    LearnerRow learner;
    learner.extra = row;
    for (const Column& column : kColumns) {
        const auto at = learner.extra.constFind(QString::fromLatin1(column.name));
        // A key without a value stays in `extra`, so it comes back as it came.
        if (at == learner.extra.cend() || !at.value().isValid())
            continue;
        learner.*column.field = at.value();
        learner.extra.erase(at);
    }
    return learner;
}

QVariantMap LearnerRow::toRow() const {
    QVariantMap row = extra;
    for (const Column& column : kColumns) {
        const QVariant& value = this->*column.field;
        if (value.isValid())
            row.insert(QString::fromLatin1(column.name), value);
    }
    return row;
}

const QStringList& LearnerRow::columnNames() {
    static const QStringList names = [] {
        QStringList out;
        out.reserve(qsizetype(std::size(kColumns)));
        for (const Column& column : kColumns)
            out.append(QString::fromLatin1(column.name));
        return out;
    }();
    return names;
}

} // namespace tessaly::db
