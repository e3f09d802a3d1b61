#include "plugins/keychain_secure_storage.h"

#include <QCoro/QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace tessaly::plugins {
namespace {

constexpr char kFinished[] = "tessalyJobFinished";

// A job whose caller went away before it finished (the program quitting during a read) still has
// the store's answer to come, and that answer reads the job: it is deleted only once finished.
template <class JobT> std::unique_ptr<JobT, void (*)(JobT*)> makeJob(const QString& service) {
    auto* job = new JobT(service);
    job->setAutoDelete(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [job] { job->setProperty(kFinished, true); });
    return {job, [](JobT* j) {
                if (j->property(kFinished).toBool())
                    j->deleteLater();
                else
                    QObject::connect(j, &QKeychain::Job::finished, j, &QObject::deleteLater);
            }};
}

template <class JobT> QCoro::Task<void> runJob(JobT* job) {
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The message names the key and the store's reason, never a value.
QString failure(const char* what, const QString& key, const QKeychain::Job& job) {
    return QStringLiteral("Secure store %1 failed for %2: %3")
        .arg(QString::fromLatin1(what), key, job.errorString());
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_);
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(failure("read", key, *job).toStdString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_);
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw SecureStorageError(failure("write", key, *job).toStdString());
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_);
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStorageError(failure("delete", key, *job).toStdString());
}

} // namespace tessaly::plugins
