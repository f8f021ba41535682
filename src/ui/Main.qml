import Cartwheel.Ui

// The one window, showing the one controller.
CartwheelWindow {
    model: AppModel
}
