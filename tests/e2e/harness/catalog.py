"""The command texts of the built-in catalogs, as the catalog tool prints
them from the table the permission set is made of, so that no test retypes
them."""

import subprocess


def _listing(build_dir, *options):
    tool = build_dir / "quendal-catalog-commands"
    listing = subprocess.run([str(tool), *options], check=True, capture_output=True, text=True)
    return listing.stdout.splitlines()


def catalog_command_texts(build_dir):
    """Every command of the built-in catalogs as its command text, in table
    order."""
    return _listing(build_dir)


def unhandled_command_texts(build_dir):
    """The catalog's command texts that no family handles on this platform."""
    return _listing(build_dir, "--unhandled")


def family_commands(texts, family):
    """The command names of one family among command texts, in their order."""
    prefix = f"plugin:{family}|"
    return [text[len(prefix):] for text in texts if text.startswith(prefix)]
