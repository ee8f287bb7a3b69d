#pragma once
// The inventory of the schema: every table and view of every database with
// its columns and types, as Markdown. tools/inventario writes it to
// src/schema/INVENTORY.md; a test keeps that file in step with the
// declarations.

#include <QString>

namespace schema {

QString inventario();

} // namespace schema
