#pragma once

#include "app/core/errors.h"
#include "app/features/family_school_records/school_file.h"
#include "app/features/family_school_records/school_record.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

// The device refused to keep or remove a draft (preferences or files). Detail for the log.
class SchoolDraftError : public TessalyException {
public:
    explicit SchoolDraftError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

// The pending school command of one draft key on this device: its JSON text in the preference
// "school_draft_v1_" + key, and the report file of a save in the folder
// "school-upload-v1/<key>/attachment.bin" under the support folder. The folder is the owner's
// alone (0700, its files 0600): a child's report waits there until it is sent or discarded.
// No state of its own; UI thread only.
class SchoolDraftStore {
public:
    // Over these preferences (kept by the caller for the store's life; refused when missing) and
    // a support folder, by default the application's data folder.
    explicit SchoolDraftStore(Preferences* preferences, QString supportFolder = {});

    static QString preferenceKey(const QString& key);
    QString directory(const QString& key) const;

    // The stored command; none when none is stored or it is no JSON object.
    std::optional<SchoolCommand> read(const QString& key) const;
    // The file first ("attachment.part" written and flushed, then renamed over
    // "attachment.bin"), then the command: a stored command never points at a missing file.
    // Throws SchoolFileError for a bad file and SchoolDraftError when the device refuses.
    QCoro::Task<void> write(QString key, SchoolCommand command, std::optional<SchoolFile> file);
    // The stored report file; empty when there is none.
    QByteArray bytes(const QString& key) const;
    // The preference first, then the folder with everything in it.
    QCoro::Task<void> clear(QString key);

private:
    Preferences& preferences() const;

    Preferences* preferences_ = nullptr;
    QString supportFolder_;
};

} // namespace tessaly::family
