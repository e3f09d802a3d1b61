#pragma once

#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

namespace tessaly::devbackend {

// What a paired child's Kid Mode home reads beyond the family service's player record: the
// home's capabilities, Kiran's centre lesson and learning world on "/v1/player/home", and the
// child's learning on GET "/v1/player/learning". The family service checks the credential and
// answers the base home; these routes only add to it.
class DevPlayerHome {
public:
    using Json = nlohmann::ordered_json;

    struct Answer {
        int status = 200;
        Json body = Json::object();
    };

    static bool handles(const QString& method, const QString& path);
    // `home` is the family service's answer to GET "/v1/player/home" for the same credential.
    Answer handle(const QString& method, const QString& path, const Json& home) const;

    // The child's centre lesson reads as completed from now on.
    void completeLesson(const QString& assignmentId);

    // Kiran's one centre lesson to do at home: the same lesson on the parent's home, the Kid Mode
    // home and the child's lesson start.
    static constexpr const char* kKiranLesson = "home-lesson-kiran-1";
    static constexpr const char* kKiranLessonTitle = "Market day words";

private:
    Json decorated(Json home) const;

    QSet<QString> completed_;
};

} // namespace tessaly::devbackend
