/*
 * Registers two story screens with the screen registry, each under a name and with a factory that
 * turns an options map into a widget. The factories run when a screen is opened, not at
 * registration, and take the services and language from the context they are given then. Text
 * options go through one strict reader, so a missing or wrongly typed value reaches the screen as
 * an empty string.
 */
#include "app/screens/stories/story_screens.h"

#include "app/screens/stories/story_builder_screen.h"
#include "app/screens/stories/story_editor_screen.h"
#include "app/ui/screen_registry.h"

namespace tessaly::stories {

namespace {

// Accepts a real QString and nothing else, without converting. An int 3 under "level" gives an
// empty string, not "3"; an absent key gives an invalid QVariant, whose type does not match
// either.
QString textOption(const QVariantMap& options, const char* key) {
    const QVariant value = options.value(QString::fromLatin1(key));
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

} // namespace

void registerStoryScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("StoryBuilderScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               // The centre id is checked by the store before it names a folder;
                               // one that cannot shows the builder's error instead of a list.
                               return new StoryBuilderScreen(c.service(kStoryScreenServices),
                                                             textOption(options, "franchiseId"),
                                                             c.languageCode());
                           });
    registry.addPushedOnly(QStringLiteral("StoryEditorScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                               StoryEditorInput input;
                               input.franchiseId = textOption(options, "franchiseId");
                               input.language = textOption(options, "language");
                               input.level = textOption(options, "level");
                               input.grade = textOption(options, "grade");
                               // toBool() turns an absent option into false, which is also the
                               // field's default.
                               input.builtInOverride =
                                   options.value(QStringLiteral("builtInOverride")).toBool();
                               // Set only when the option is there, since the editor takes a
                               // present value to mean an existing story; without the key the
                               // optional stays empty and the editor starts a new one.
                               if (options.contains(QString::fromLatin1(kEditedStory.name)))
                                   input.existing = ui::screenArgument(options, kEditedStory);
                               // The input is local to this one opening, so its strings and story
                               // record can be moved into the screen.
                               return new StoryEditorScreen(c.service(kStoryScreenServices),
                                                            std::move(input), c.languageCode());
                           });
}

} // namespace tessaly::stories
