(function () { __RAW_family_script__ })();
