import QtQuick

// The course catalogue of the signed-in learner; the home shell shows it on the backdrop.
Item {
    objectName: "coursesScreen"
}
