#pragma once

#include "app/features/stories/bgp_questions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessaly::test::content {

inline const QStringList kLanguages{QStringLiteral("English"), QStringLiteral("Afrikaans")};
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 14;

// The built asset folder's bundle, set for the whole test program.
QString bundleFolder();
QByteArray assetBytes(const QString& key);
// Through the story loader, as the activities read it.
QString assetText(const QString& key);

// One built-in story of a language and level, with its three files read.
struct Story {
    QString language;
    int level = 0;
    QString name;
    QString txtKey, bgpKey, splKey;
    QString text;
    QString questions;
    QString spelling;
};
// Every story of every level and language, in level order.
const QList<Story>& allStories();

// Words as the reading activities count them.
QStringList readingWords(const QString& text);
// The sentences of a text: pieces closed by ".", "!" or "?" (with any closing quote) that hold
// at least one word.
QStringList sentences(const QString& text);

} // namespace tessaly::test::content
