// Pictures of the screens for a person to look at; runs only when TESSALY_SCREENSHOT_DIR names a
// folder (under a real display server, so the date picker's own window is in the picture).

#include "app/screens/account/create_student_screen.h"
#include "app/screens/account/desktop_updates_screen.h"
#include "app/screens/account/student_profile_edit_screen.h"
#include "tests/account/learner_screens_fixture.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace tessaly;

namespace {

// Skips the whole test unless the folder is named, and otherwise gives it a way to write one
// picture per screen.
class Screenshots : public test::LearnerScreensFixture {
protected:
    void SetUp() override {
        folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
        // GTEST_SKIP returns from SetUp, so the base set-up does not run and GoogleTest leaves out
        // the test body.
        if (folder.isEmpty())
            GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
        LearnerScreensFixture::SetUp();
    }
    void save(QWidget* window, const QString& name) {
        // Events are handled before the grab, so that a dialog just opened or an answer just
        // received is already drawn.
        test::pump(300);
        // On a real display the grab takes the whole primary screen, which is why each window is
        // first moved to its top left corner.
        QPixmap picture = QGuiApplication::platformName() == u"offscreen"
                              ? window->grab()
                              : QGuiApplication::primaryScreen()->grabWindow(0);
        // Offscreen, a dialog's own window is not in the grab: paint it over the middle.
        if (QGuiApplication::platformName() == u"offscreen")
            for (QDialog* dialog : window->findChildren<QDialog*>())
                if (dialog->isVisible()) {
                    const QPixmap over = dialog->grab();
                    QPainter p(&picture);
                    // Centres the dialog: one of 300 by 400 over a 900 by 760 picture lands at
                    // (300, 180). A dialog larger than the window gets a negative offset and loses
                    // its edges.
                    p.drawPixmap((picture.width() - over.width()) / 2,
                                 (picture.height() - over.height()) / 2, over);
                }
        // QPixmap::save takes the format from the .png ending and returns false when the folder
        // does not exist, since it does not create one.
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name)));
    }
    QString folder;
};

} // namespace

TEST_F(Screenshots, LearnerAndUpdateScreens) {
    // The bundle folder is static state, so it is set before the first screen is built and emptied
    // again after the last.
    utils::AssetManifestCache::setBundleFolder(tessaly::test::binDir() + QStringLiteral("/data"));
    {
        screens::CreateStudentOptions o;
        o.franchiseId = QStringLiteral("centre-9");
        o.parentId = 3;
        o.offerCentreApproval = true;
        o.screenName = QStringLiteral("Lindi Dube");
        auto* screen = new screens::CreateStudentScreen(services, o);
        test::WidgetHarness h(screen, QSize(900, 760));
        h.widget()->move(0, 0);
        // The picker must be open before the save, since the picture is meant to show it over the
        // form.
        screen->openDatePicker();
        save(h.widget(), QStringLiteral("create_student_date_picker.png"));
    }
    {
        QVariantMap learner{{QStringLiteral("slug"), QStringLiteral("s1")},
                            {QStringLiteral("name"), QStringLiteral("Ana Dube")},
                            {QStringLiteral("school_grade"), QStringLiteral("Grade 5")},
                            {QStringLiteral("learning_language"), QStringLiteral("afr")}};
        test::WidgetHarness h(new screens::StudentProfileEditScreen(services, learner),
                              QSize(900, 700));
        h.widget()->move(0, 0);
        save(h.widget(), QStringLiteral("student_profile_edit.png"));
    }
    {
        auto s = std::make_shared<screens::DesktopUpdatesServices>();
        s->productVersion = []() -> QCoro::Task<QString> { co_return QStringLiteral("1.2.17+20"); };
        // The reply is ready at once and says the method is not implemented, so the picture shows
        // how the screen answers a check in that case.
        s->callUpdates = [](const QString&) {
            return QtFuture::makeReadyFuture(engine::MethodReply::notImplemented());
        };
        test::WidgetHarness h(new screens::DesktopUpdatesScreen(s), QSize(900, 500));
        h.widget()->move(0, 0);
        h.click(QStringLiteral("desktop-updates-check"));
        save(h.widget(), QStringLiteral("desktop_updates_after_check.png"));
    }
    utils::AssetManifestCache::setBundleFolder({});
}
