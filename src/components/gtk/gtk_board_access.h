#pragma once
// A drawn surface (a container's own window) whose accessible object shows the items the
// container draws (the board's pieces) as children, with their names, places and states, and
// tells assistive technology when they change and where the keyboard focus mark is.
#include <gtk/gtk.h>

#include "components/components.h"

namespace frac {

// A fixed container with its own accessible object, showing the container's surface.
GtkWidget* newSurfaceWidget(Container& c);

// The container is being destroyed: from now on the accessible object shows nothing of it. Told
// before the widget goes, since taking the widget out of its parent already makes assistive
// technology ask for the object's role, name and states.
void surfaceGone(GtkWidget* surface);

// The container's items may have changed: the accessible object (if a reader ever asked for
// it) compares them with what it last showed and sends the events, once the loop is idle.
void surfaceItemsChanged(GtkWidget* surface);

}  // namespace frac
