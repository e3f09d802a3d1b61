#pragma once

#include "app/core/http/http_transport.h"
#include "app/features/centre_schedule/fridge_roster.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/fake_http_server.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

namespace tessaly::test {

using centre_schedule::FridgeRosterSources;
using centre_schedule::ParentCentreLesson;
using centre_schedule::ParentScheduleBranding;
using centre_schedule::ParentScheduleStudent;

// The Monday of the week the fixtures print.
inline const QDate kRosterWeek(2025, 3, 3);

// Sends every https request for host "logo.test" to the fake server instead; everything else
// as it is.
class LogoTransport : public http::HttpTransport {
public:
    explicit LogoTransport(QString base) : base_(std::move(base)) {}
    QCoro::Task<http::HttpResponse> send(http::HttpRequest request) override {
        const QUrl url(request.path);
        if (url.scheme() == QLatin1String("https") && url.host() == QLatin1String("logo.test")) {
            request.path = base_ + url.path();
            request.baseUrl.clear();
        }
        return http::HttpTransport::send(std::move(request));
    }

private:
    QString base_;
};

inline QCoro::Task<QSet<QString>> codesFrom(QHash<QString, QSet<QString>> codes, QString slug) {
    QSet<QString> found = codes.value(slug);
    co_return found;
}

inline QCoro::Task<std::optional<QString>> noEquippedAvatar(QString) {
    co_return std::nullopt;
}

struct RosterFixture {
    QTemporaryDir data;
    FakeHttpServer server;
    QHash<QString, QSet<QString>> codes;

    FridgeRosterSources sources() {
        FridgeRosterSources s;
        s.bundleFolder = bundleFolder();
        s.dataFolder = data.path();
        const auto known = codes;
        s.achievementCodes = [known](QString slug) { return codesFrom(known, std::move(slug)); };
        s.equippedAvatar = noEquippedAvatar;
        const QString base = server.baseUrl();
        s.makeTransport = [base] { return std::make_shared<LogoTransport>(base); };
        return s;
    }
};

inline ParentCentreLesson rosterLesson(const QString& slug, int weekday, const QString& slot,
                                       const QString& space = QStringLiteral("Room A"),
                                       const QString& status = {}, const QString& target = {}) {
    ParentCentreLesson l;
    l.studentSlug = slug;
    l.centreId = QStringLiteral("riverside");
    l.slot = slot;
    l.teachingSpaceName = space;
    l.teachingSpaceSlug = space.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    l.classSessionSlug = QStringLiteral("reading");
    l.day = kRosterWeek.addDays(weekday - 1);
    l.status = status;
    l.target = target;
    return l;
}

inline ParentScheduleStudent rosterStudent(const QString& id, const QString& name,
                                           const QString& avatar = {}) {
    ParentScheduleStudent s;
    s.linkedStudentId = id;
    s.name = name;
    s.avatar = avatar;
    return s;
}

inline ParentScheduleBranding rosterBranding(const QString& phone = {}, const QString& email = {},
                                             const QString& logo = {}) {
    ParentScheduleBranding b;
    b.centreName = QStringLiteral("Riverside Reading");
    b.phone = phone;
    b.email = email;
    b.logoUrl = logo;
    return b;
}

// Page 1 drawn at 72 dots per inch, so a pixel is a point.
inline QImage firstPageImage(const PdfOnDisk& pdf) {
    const QString stem = QFileInfo(pdf.path()).dir().filePath(QStringLiteral("page"));
    PdfOnDisk::run(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("1"), QStringLiteral("-singlefile"), pdf.path(), stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace tessaly::test
