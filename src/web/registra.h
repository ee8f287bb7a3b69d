#pragma once

namespace rq::web {

// Installs the remote work-order queue and its export for the work-order
// windows, and registers the web catalogue window under its name for the
// support tools. Called by the main window.
void Registra();

} // namespace rq::web
