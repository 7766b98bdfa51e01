;; braxo's Emacs helpers, in site-lisp: M-x braxo-format-buffer, M-x braxo-format-on-save-mode, and
;; salt-mode with braxo's language server through eglot. Nothing when the package was removed.
(load "braxo-autoloads" t t)
