import QtQuick
import Wemba

Column {
    spacing: 12

    WembaSegmented {
        options: [{ value: "standard", title: "Standard" }, { value: "kd7", title: "KD-7 display" }]
        selection: "kd7"
    }
    WembaSegmented {
        options: [{ value: 0, title: "Blue" }, { value: 1, title: "White" }, { value: 2, title: "Amber" }]
        selection: 0
    }
    WembaSegmented {
        // A selection that is none of the options shows no indicator.
        options: [{ value: "a", title: "One" }, { value: "b", title: "Two" }]
        selection: "none"
    }
}
