#pragma once
// Where a command link comes from. Library content (web nodes, button hints,
// the library's pages, auto tasks) runs as written; a link whose fields were
// filled from a record asks before "@O" opens anything. Declared here so that
// the layers below the links (params/command_link.h) can name it when they
// hand a link to the web panes' controller.
enum class CommandLinkOrigin { Library, Record };
