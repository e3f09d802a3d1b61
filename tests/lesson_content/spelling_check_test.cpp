/*
 * Runs the text that learners read through hunspell and fails on words it does not know. Story
 * texts, question prompts, answer options and spelling words are gathered under their dictionary,
 * a fixed list of asset files is added, and one hunspell process per dictionary then checks the
 * whole pile. What hunspell reports is filtered against the names allowed here, so a new story
 * name that hunspell does not know must join that set before the test passes. The hunspell program
 * and both dictionaries, en_ZA and af_ZA, must be installed.
 */
#include "app/features/stories/bgp_questions.h"
#include "app/features/stories/word_loader.h"
#include "tests/lesson_content/content_fixture.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test::content;

namespace {

// The invented names of the stories' people and places; everything else must be a word.
const QSet<QString> kNames{
    // English
    QStringLiteral("Abrahams"), QStringLiteral("Amira"), QStringLiteral("Asha"),
    QStringLiteral("Kleinfontein"), QStringLiteral("Mia"), QStringLiteral("Millbrook"),
    QStringLiteral("Mokoena"), QStringLiteral("Naidoo"), QStringLiteral("Nomsa"),
    QStringLiteral("Petersen"), QStringLiteral("Sipho"), QStringLiteral("Thandi"),
    QStringLiteral("Tumi"), QStringLiteral("Zara"),
    // Afrikaans
    QStringLiteral("Amahle"), QStringLiteral("Anja"), QStringLiteral("Elmien"),
    QStringLiteral("Ilse"), QStringLiteral("Jaco"), QStringLiteral("Jana"), QStringLiteral("Kobus"),
    QStringLiteral("Lerato"), QStringLiteral("Lina"), QStringLiteral("Mieke"),
    QStringLiteral("Nadia"), QStringLiteral("Pieter"), QStringLiteral("Ruan"),
    QString::fromUtf8("Suné"), QStringLiteral("Themba"), QStringLiteral("Vleiplaas")};

// Only the exact text "Afrikaans" picks af_ZA; any other language value is checked as English.
QString dictionary(const QString& language) {
    return language == QLatin1String("Afrikaans") ? QStringLiteral("af_ZA")
                                                  : QStringLiteral("en_ZA");
}

// The words hunspell does not know. One line feed between texts keeps their words apart.
QStringList unknownWords(const QString& dict, const QStringList& texts) {
    QProcess p;
    // With -l hunspell prints just the words it rejects, one to a line, so empty output means
    // nothing was rejected.
    p.start(QStringLiteral("hunspell"), {QStringLiteral("-d"), dict, QStringLiteral("-l")});
    if (!p.waitForStarted(10000)) {
        // The failure is recorded before the empty list goes back, since an empty list alone would
        // read as "no unknown words" and pass.
        ADD_FAILURE() << "hunspell is not installed (scripts/setup adds it)";
        return {};
    }
    p.write(texts.join(QLatin1Char('\n')).toUtf8() + '\n');
    // hunspell reads until its input ends, so without this close it would keep waiting and the
    // wait below would run out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList unknown;
    // Blank lines, allowed names and repeats are dropped: output of "Mia", "teh", "teh" and a last
    // empty piece leaves just "teh".
    for (const QString& word : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!word.isEmpty() && !kNames.contains(word) && !unknown.contains(word))
            unknown.append(word);
    return unknown;
}

TEST(LessonSpelling, EveryStoryQuestionAndListIsSpelledRight) {
    QMap<QString, QStringList> texts; // dictionary to texts
    for (const Story& s : allStories()) {
        // The first story of a language creates its entry here, and the reference is used up
        // before the next story can add another.
        QStringList& mine = texts[dictionary(s.language)];
        mine.append(s.text);
        for (const auto& q : stories::parseBgpQuestions(s.questions)) {
            mine.append(q.prompt);
            for (const auto& option : q.options)
                mine.append(option.second);
        }
        mine.append(spelling::parseLegacySplWords(s.spelling));
    }
    for (const char* key : {"assets/PERSEP/Preading/ML51.TXT", "assets/PERSEP/Preading/ML52.TXT",
                            "assets/PERSEP/Preading/ML53.TXT", "assets/PERSEP/Pspelling/DE1.SPL",
                            "assets/PERSEP/Pspelling/DE2.SPL", "assets/PERSEP/Pspelling/DE3.SPL",
                            "assets/HANGL/LISTE.TXT", "assets/HANGH/LISTE.TXT"})
        texts[QStringLiteral("en_ZA")].append(assetText(QString::fromLatin1(key)));
    for (const char* key :
         {"assets/PERSEP/Pspelling/DA1.SPL", "assets/PERSEP/Pspelling/DA2.SPL",
          "assets/PERSEP/Pspelling/DA3.SPL", "assets/HANGL/LIST.TXT", "assets/HANGH/LIST.TXT"})
        texts[QStringLiteral("af_ZA")].append(assetText(QString::fromLatin1(key)));

    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        EXPECT_EQ(unknownWords(it.key(), it.value()), QStringList()) << it.key().toStdString();
}

} // namespace
