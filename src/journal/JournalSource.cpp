#include "journal/JournalSource.h"

QString originName(JournalOrigin origin)
{
    return origin == JournalOrigin::Recorder ? QStringLiteral("recorder") : QStringLiteral("window");
}

JournalOrigin originNamed(QStringView name)
{
    // Only the recorder's recordings are named so; every other one was made by a window, as all
    // those of journals from before origins were kept.
    return name == u"recorder" ? JournalOrigin::Recorder : JournalOrigin::Window;
}
