// A file that Qt's plugin search lists as a platform plugin (its metadata
// names "wayland" and "wayland-egl"), with nothing behind the names: the
// display check reads the names of the plugins installed, and a test needs
// Wayland's there on any machine.
#include <QObject>

class FakePlatformPlugin : public QObject {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE "fakeplatform.json")
};

#include "fakeplatform.moc"
