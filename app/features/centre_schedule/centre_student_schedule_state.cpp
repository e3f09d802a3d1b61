/*
 * Drives the weekly schedule sheet of one learner through overlapping asynchronous loads. load()
 * takes the seven days from the centre's date, publishes the cached copy if there is one, then
 * replaces it with a fresh answer or keeps it and sets a message. start() and setStudentSlug()
 * launch it detached. generation_ decides which load may still write, and the session revision
 * taken at construction decides whether any may.
 */
#include "app/features/centre_schedule/centre_student_schedule_state.h"

#include "app/core/detach.h"
#include "app/features/centre_schedule/centre_schedule_repository.h"
#include "app/services/scope_changes.h"

namespace tessaly::centre_schedule {

CentreStudentScheduleState::CentreStudentScheduleState(QString studentSlug, Options options,
                                                       QObject* parent)
    : QObject(parent), slug_(std::move(studentSlug)), options_(std::move(options)),
      revision_(SessionScopeChanges::revision()) {
    if (!options_.now)
        options_.now = [] { return centreScheduleNow(); };
}

CentreStudentScheduleState::~CentreStudentScheduleState() = default;

void CentreStudentScheduleState::start() {
    // A second start() loads again but does not connect twice, which would run invalidate() twice
    // for one change.
    if (!listening_) {
        listening_ = true;
        connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
                &CentreStudentScheduleState::invalidate);
    }
    async::detach(QStringLiteral("centre.student_schedule"), load());
}

bool CentreStudentScheduleState::current() const {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending() &&
           SessionScopeChanges::revision() == revision_;
}

std::shared_ptr<ParentCentreScheduleRepository> CentreStudentScheduleState::repository() {
    if (!options_.repository) {
        ParentCentreScheduleRepository::Options o;
        o.centreAccess = true;
        options_.repository = std::make_shared<ParentCentreScheduleRepository>(std::move(o));
    }
    return options_.repository;
}

async::OwnedTask CentreStudentScheduleState::load() {
    if (!current())
        co_return;
    // Raising the counter retires a load that is still suspended: if load 1 waits while load 2
    // starts, generation_ is 2 and load 1 returns at its next check without writing.
    const int g = ++generation_;
    const QDate from = options_.now().date();
    const QDate to = from.addDays(6);
    const QString slug = slug_;
    // Held by the coroutine, so a learner change or a new repository frees nothing it uses.
    const std::shared_ptr<ParentCentreScheduleRepository> repo = repository();
    loading_ = true;
    message_.reset();
    emit changed();
    const auto stillMine = [this, g] { return current() && generation_ == g; };

    auto peek = repo->loadCached(slug, from, to);
    const std::optional<ParentCentreSchedule> saved = co_await std::move(peek);
    if (!stillMine())
        co_return;
    if (saved) {
        schedule_ = *saved;
        savedCopy_ = true;
        emit changed();
    }

    std::optional<ParentCentreSchedule> fresh;
    try {
        auto fetch = repo->load(slug, from, to, false);
        fresh = co_await std::move(fetch);
    } catch (...) {
        fresh.reset();
    }
    if (!stillMine())
        co_return;
    if (fresh) {
        schedule_ = *fresh;
        savedCopy_ = false;
    } else {
        // A failed refresh keeps whatever schedule_ holds, the cached copy or an earlier fresh
        // answer, and picks the message by whether there is one.
        message_ = schedule_ ? kShowingSaved : kCouldNotRefresh;
    }
    loading_ = false;
    emit changed();
}

void CentreStudentScheduleState::setStudentSlug(QString slug) {
    if (slug == slug_)
        return;
    slug_ = std::move(slug);
    schedule_.reset();
    savedCopy_ = false;
    async::detach(QStringLiteral("centre.student_schedule"), load());
}

void CentreStudentScheduleState::invalidate() {
    // Stops suspended loads from writing after the reset. revision_ is set in the constructor
    // alone, so once the shared revision differs, load() returns at its first check.
    ++generation_;
    schedule_.reset();
    savedCopy_ = false;
    loading_ = false;
    message_ = kAccountChanged;
    emit changed();
}

} // namespace tessaly::centre_schedule
