/*
 * Registers each bundled font file and maps the family name the lessons ask for to the one Qt
 * reports, going on past a face that fails so the others still load.
 */
#include "app/features/play/lesson_fonts.h"

#include "app/core/log.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace tessaly::play {

bool registerLessonFonts(const QString& bundleFolder) {
    struct Face {
        const char* family;
        const char* file;
    };
    const Face faces[] = {
        {"Kids", "assets/fonts/Kids.ttf"},
        {"Sen", "assets/fonts/Sen/Sen-Regular.ttf"},
        {"Sen", "assets/fonts/Sen/Sen-Bold.ttf"},
    };
    bool all = true;
    for (const Face& face : faces) {
        const QString path = QDir(bundleFolder).filePath(QString::fromLatin1(face.file));
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families =
            id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        // Empty both when Qt refused the file (id below 0) and when it yielded no family.
        if (families.isEmpty()) {
            debugLog(QStringLiteral("[fonts] could not load ") + path);
            all = false;
            continue;
        }
        // The files keep their own family names; the lesson look asks for its own.
        const QString family = QString::fromLatin1(face.family);
        // When both Sen faces report the same family, the substitution list gets it once.
        if (!QFont::substitutes(family).contains(families.first()))
            QFont::insertSubstitution(family, families.first());
    }
    return all;
}

} // namespace tessaly::play
