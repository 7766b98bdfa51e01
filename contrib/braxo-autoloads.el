;;; braxo-autoloads.el --- make braxo's Emacs helpers known  -*- lexical-binding: t -*-
;; Loaded at start-up (Debian's /etc/emacs/site-start.d/50braxo.el does it; after `cmake
;; --install' into a prefix, one line in your init file does:
;;   (load "~/.local/share/emacs/site-lisp/braxo-autoloads")
;; ): M-x braxo-format-buffer and M-x braxo-format-on-save-mode (braxo.el), and salt-mode for .slt
;; files of any case with braxo's language server through eglot (braxo-eglot.el).

(when load-file-name
  (add-to-list 'load-path (file-name-directory load-file-name)))
(autoload 'braxo-format-buffer "braxo" "Format the current buffer with braxo." t)
(autoload 'braxo-format-on-save-mode "braxo" "Format the buffer with braxo each time it is saved." t)
(unless (fboundp 'salt-mode)
  (autoload 'salt-mode "braxo-eglot" "Major mode for SALT scripts." t))
(autoload 'braxo-eglot-setup "braxo-eglot" "Start or join braxo's server for this buffer.")
(add-to-list 'auto-mode-alist '("\\.[sS][lL][tT]\\'" . salt-mode))
(add-hook 'salt-mode-hook #'braxo-eglot-setup)

(provide 'braxo-autoloads)
;;; braxo-autoloads.el ends here
