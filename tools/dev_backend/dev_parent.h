#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// What the demo family's parent dashboard reads: the home lessons of the children (one to do
// for Kiran, the very lesson his Kid Mode home starts; Maya's done), the family's notices with
// their reads kept for the run, each child's invoices (a new one, a paid and a partly paid one, and
// one still "pending"), the guardian mapping, and the learning world of riverside with its branding
// and all three modules on.
class DevParent {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    static constexpr const char* kKiran = "kiran-naidoo";
    static constexpr const char* kMaya = "maya-naidoo";

    // A family account's request this answers.
    static bool handles(const QString& method, const QString& path);
    // learners: the family's learner slugs the account sees.
    Answer handle(const QString& method, const QString& path, const QString& guardian,
                  const QStringList& learners, const QDate& today);

    // The learning world of the family as the bootstrap and the tenant configuration name it.
    static void addFamilyWorld(Json& bootstrap);
    static void addTenantConfig(Json& tenantConfig);

    QStringList attachedGuardians() const { return attached_; }
    // A home lesson the child played reads as completed from now on.
    void completeLesson(const QString& assignmentId) { completed_.insert(assignmentId); }
    // A learner's invoices as the list answers them, "pending" ones included.
    Json invoicesOf(const QString& slug) const;

private:
    Json homeTasks(const QStringList& learners, const QDate& today) const;
    Json notices(const QStringList& learners, const QDate& today) const;

    QSet<QString> read_;
    QSet<QString> viewedInvoices_;
    QSet<QString> completed_;
    QStringList attached_;
};

} // namespace tessaly::devbackend
