#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace tessaly::ui {

// One key with its English and Afrikaans text (UTF-8). Every table holds both texts of every
// key; a test over all registered tables sees to it.
struct CopyRow {
    const char* key;
    const char* english;
    const char* afrikaans;
};

// The one copy table type: a feature's keys in both languages, kept in the feature's folder.
struct CopyTable {
    QString name;
    const std::vector<CopyRow>* rows = nullptr;
};

// The copy tables of the application by name, handed to screens through their context. Each
// feature adds its own tables; the shell collects the features in one list.
class CopyCatalog {
public:
    // A name registered twice, or a table without rows, is a programming error (std::logic_error).
    void add(CopyTable table);

    const CopyTable* find(const QString& name) const;
    QStringList names() const;

    // The text of a key of a table: Afrikaans when asked and present, else English, else the
    // key itself, so a screen never fails for lack of copy.
    QString text(const QString& table, const QString& key, bool afrikaans) const;

private:
    std::map<QString, CopyTable> tables_;
};

namespace copy_tables {

const std::vector<CopyRow>& tessaly();

} // namespace copy_tables

// The shell's table: "tessaly".
void registerShellCopy(CopyCatalog& catalog);

} // namespace tessaly::ui
