// The window's tests run the QML against FakeModel.qml, a stand-in written in QML. This test
// holds the stand-in to the real controller's meta-object, so that a property, signal or command
// renamed, added or removed on one side only fails here instead of leaving the QML tests green
// against a model the window no longer matches.
#include "app/AppModel.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

// The stand-in's own test helpers: the record of the calls made on it.
const QStringList kFakeOnly = {QStringLiteral("calls"), QStringLiteral("record"),
                               QStringLiteral("callNames")};

// Empty when both sides name the same members; otherwise what each has that the other lacks.
QString drift(const QStringList& fake, const QStringList& real) {
    QStringList onlyFake, onlyReal;
    for (const QString& name : fake)
        if (!real.contains(name)) onlyFake << name;
    for (const QString& name : real)
        if (!fake.contains(name)) onlyReal << name;
    if (onlyFake.isEmpty() && onlyReal.isEmpty()) return {};
    return QStringLiteral("only in FakeModel.qml: [%1]; only in AppModel: [%2]")
        .arg(onlyFake.join(QStringLiteral(", ")), onlyReal.join(QStringLiteral(", ")));
}

// The members a class adds to QObject (the real model's and the stand-in's both derive from it).
QMap<QString, QMetaProperty> properties(const QMetaObject& meta) {
    QMap<QString, QMetaProperty> found;
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i)
        found.insert(QString::fromLatin1(meta.property(i).name()), meta.property(i));
    return found;
}

enum class Kind { Signals, Commands };

// The public signals, or the methods QML can call (Q_INVOKABLE and slots in C++, functions in
// QML), as "name/parameter count", leaving out `leaveOut`; an overload the window can reach
// shows up as another count.
QStringList methods(const QMetaObject& meta, Kind kind, const QStringList& leaveOut = {}) {
    QStringList found;
    for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const bool signal = method.methodType() == QMetaMethod::Signal;
        const QString name = QString::fromLatin1(method.name());
        if (method.access() != QMetaMethod::Public || signal != (kind == Kind::Signals) ||
            method.methodType() == QMetaMethod::Constructor || leaveOut.contains(name))
            continue;
        found << name + u'/' + QString::number(method.parameterCount());
    }
    return found;
}

// The type QML gives the stand-in's property for a property of the real model: an enum is an
// int there, and every other type is declared as itself (QVariant as `var`).
QMetaType qmlTypeFor(const QMetaProperty& real) {
    return real.isEnumType() ? QMetaType::fromType<int>() : real.metaType();
}

} // namespace

class TestFakeModel : public QObject {
    Q_OBJECT
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_fake;

private slots:
    void initTestCase() {
        QQmlComponent component(&m_engine, QUrl::fromLocalFile(QStringLiteral(FAKE_MODEL_QML)));
        m_fake.reset(component.create());
        QVERIFY2(m_fake, qPrintable(component.errorString()));
    }

    void sameProperties() {
        const auto real = properties(AppModel::staticMetaObject);
        auto fake = properties(*m_fake->metaObject());
        for (const QString& helper : kFakeOnly)
            fake.remove(helper);
        QCOMPARE(drift(fake.keys(), real.keys()), QString());
        for (const QMetaProperty& property : real) {
            const QMetaProperty stand = fake.value(QString::fromLatin1(property.name()));
            QVERIFY2(stand.metaType() == qmlTypeFor(property),
                     qPrintable(QStringLiteral("%1: %2 in the stand-in, %3 in AppModel")
                                    .arg(QString::fromLatin1(property.name()),
                                         QString::fromLatin1(stand.metaType().name()),
                                         QString::fromLatin1(property.metaType().name()))));
            // What the window may assign must be assignable on both.
            if (property.isWritable()) QVERIFY2(stand.isWritable(), property.name());
        }
    }

    // The signals the window can connect to. QML gives every property of the stand-in its own
    // change signal; those of properties that the real model notifies through another signal
    // (canCancel and stageLabel through stageChanged) are the only ones it may have besides.
    void sameSignals() {
        const QMetaObject& realMeta = AppModel::staticMetaObject;
        const QMetaObject& fakeMeta = *m_fake->metaObject();
        QStringList implicit;
        const auto real = properties(realMeta);
        for (const QMetaProperty& stand : properties(fakeMeta)) {
            const QString name = QString::fromLatin1(stand.notifySignal().name());
            const QMetaProperty property = real.value(QString::fromLatin1(stand.name()));
            if (!property.isValid() || name != QString::fromLatin1(property.notifySignal().name()))
                implicit << name;
        }
        QCOMPARE(
            drift(methods(fakeMeta, Kind::Signals, implicit), methods(realMeta, Kind::Signals)),
            QString());
    }

    void sameCommands() {
        QCOMPARE(drift(methods(*m_fake->metaObject(), Kind::Commands, kFakeOnly),
                       methods(AppModel::staticMetaObject, Kind::Commands)),
                 QString());
    }
};

QTEST_GUILESS_MAIN(TestFakeModel)
#include "tst_fakemodel.moc"
